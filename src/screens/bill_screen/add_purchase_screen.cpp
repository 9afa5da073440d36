#include "screens/bill_screen/add_purchase_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "common/widgets/custom_alert.h"
#include "common/widgets/editor_page.h"
#include "common/widgets/kit_style.h"
#include "constants/global_task.h"
#include "constants/utils.h"
#include "navigator.h"
#include "screens/bill_screen/parts/bill_parts.h"
#include "screens/bill_screen/services/bill_lines.h"
#include "screens/bill_screen/services/line_draft.h"

QWidget *AddPurchaseScreen::fromArgument(const QVariant &argument)
{
    return new AddPurchaseScreen(argument.toMap().value(QStringLiteral("type")).toString());
}

AddPurchaseScreen::AddPurchaseScreen(const QString &type, QWidget *parent) : QWidget(parent), m_type(type)
{
    setObjectName(QStringLiteral("addPurchaseScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("quickAddBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#quickAddBar{background:#ED921B}"));
    bar->setFixedHeight(56);
    auto *bl = new QHBoxLayout(bar);
    // The way back, as Escape: with picks it asks whether they go to the bill.
    bl->addWidget(makeScreenBackArrow(this));
    auto *title = new QLabel(QStringLiteral("افزودن سریع کالا / آیتم به فاکتور"), bar);
    title->setStyleSheet(QStringLiteral("color:white;font-weight:bold;font-size:13pt"));
    bl->addWidget(title, 1);
    root->addWidget(bar);
    m_picker = new BillItemPicker(&m_picked, [this] { return isCostBill(); }, [this] { refresh(); },
                                  BillItemPicker::Look::quickAdd, this);
    root->addWidget(m_picker, 1);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("confirmPicks"));
    m_confirm->setMinimumHeight(44);
    m_confirm->setIcon(KitStyle::icon(QStringLiteral("add"), Qt::white, 20));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton{background:#00897B;color:white;border-radius:22px;font-weight:bold;padding:0 18px}"
                                            "QPushButton:focus{border:2px solid #1A237E}"));
    connect(m_confirm, &QPushButton::clicked, this, &AddPurchaseScreen::confirm);
    root->addWidget(m_confirm, 0, Qt::AlignLeft | Qt::AlignBottom);
    root->setSpacing(8);
    refresh();
}

QString AddPurchaseScreen::confirmText() const { return m_confirm->text(); }

void AddPurchaseScreen::refresh()
{
    m_confirm->setText(QStringLiteral("افزودن به فاکتور (") +
                       utils::toPersianDigits(BillLineDraft::plainNumber(BillLines::totalQuantity(m_picked))) +
                       QStringLiteral(")"));
}

void AddPurchaseScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (RoutePage *page = RoutePage::pageOf(this)) {
        page->setWillPop([this] { return willPop(); });
        page->setCloseQuestion([this](std::function<void(bool)> answered) { return askToLeave(std::move(answered)); });
    }
}

void AddPurchaseScreen::confirm() { finish(true); }

void AddPurchaseScreen::finish(bool withLines)
{
    m_closing = true;
    if (Navigator *nav = GlobalTask::navigator(); nav && RoutePage::pageOf(this))
        nav->pop(withLines ? QVariant::fromValue(m_picked) : QVariant());
    // Whoever waits on the leave question hears the screen is gone.
    if (auto answer = std::exchange(m_leaveAnswer, {}))
        answer(true);
}

bool AddPurchaseScreen::willPop() { return askToLeave({}); }

bool AddPurchaseScreen::askToLeave(std::function<void(bool left)> answered)
{
    if (m_closing || m_picked.isEmpty())
        return true;
    // The one question, whoever asked for it; the last asker hears its answer.
    m_leaveAnswer = std::move(answered);
    if (m_leaveQuestion)
        return false;
    if (RouteNavigator *nav = RouteNavigator::instance())
        nav->popAbove(RoutePage::pageOf(this));
    QPointer<AddPurchaseScreen> self(this);
    auto alertRef = std::make_shared<QPointer<CustomAlert>>();
    auto *alert = new CustomAlert(
        QStringLiteral("آیتم‌های انتخاب‌شده به فاکتور افزوده شود؟"),
        [self, alertRef] {
            if (*alertRef)
                (*alertRef)->closeWith(QVariant(true));
            if (self)
                self->finish(true);
        },
        [self, alertRef] {
            if (*alertRef)
                (*alertRef)->closeWith(QVariant(false));
            if (self)
                self->finish(false);
        },
        nullptr, window());
    *alertRef = alert;
    m_leaveQuestion = alert;
    alert->setObjectName(QStringLiteral("picksQuestion"));
    connect(alert, &CustomAlert::answered, alert, &QObject::deleteLater);
    connect(alert, &CustomAlert::answered, this, [self](const QVariant &answer) {
        // Closed with no answer: the screen stays with its picks.
        if (self && !answer.isValid())
            if (auto told = std::exchange(self->m_leaveAnswer, {}))
                told(false);
    });
    alert->open();
    return false;
}
