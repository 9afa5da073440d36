#include "screens/orders_screen/panels/order_info_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/time/jalali_tools.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/info_panel_row.h"
#include "common/widgets/kit_style.h"
#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "providers/app_providers.h"
#include "providers/setting_provider.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "services/stocked_save/stocked_save.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"

namespace {

QLabel *text(const QString &t, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(t, parent);
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

OrderInfoView::OrderInfoView(std::shared_ptr<Order> order, Look look, QWidget *parent)
    : QFrame(parent), m_order(std::move(order))
{
    setLayoutDirection(Qt::RightToLeft);
    const Order &o = *m_order;
    // Settled, owed or overpaid, with the figure the order's cards show.
    const double owed = OrderTools::roundedPayable(o);
    const bool desktop = look == Look::desktop;
    if (desktop) {
        setObjectName(QStringLiteral("orderInfoDesktop"));
        setStyleSheet(QStringLiteral("QFrame#orderInfoDesktop{background:white;border:1px solid #E0E0E0;border-radius:12px}"));
    }
    auto *col = new QVBoxLayout(this);
    const QString number = QStringLiteral("فاکتور #") + utils::toPersianDigits(QString::number(o.billNumber.value_or(0)));
    auto *head = new QHBoxLayout;
    head->addWidget(text(number, this, true));
    head->addStretch();
    head->addWidget(text(OrderListModel::placeText(o, OrderListModel::Look::historyTile), this));
    col->addLayout(head);
    const QString customer = o.customer ? BidiText::isolate(o.customer->fullName()) : (desktop ? QStringLiteral("عمومی") : QStringLiteral("مشتری عمومی"));
    col->addWidget(text(QStringLiteral("مشتری: ") + customer, this));
    const QDate day = DateTimes::toQDateTime(o.orderDate).date();
    if (desktop) {
        col->addWidget(text(QStringLiteral("ثبت: ") + JalaliTools::formatDigits(day), this));
    } else {
        col->addWidget(text(QStringLiteral("کاربر: ") + (o.user && !o.user->name.isEmpty() ? BidiText::isolate(o.user->name) : QStringLiteral("نامشخص")), this));
        col->addWidget(text(QStringLiteral("تاریخ ثبت: ") + JalaliTools::formatWords(day), this));
    }
    col->addWidget(utils::customDivider(this));
    col->addWidget(text(desktop ? QStringLiteral("اقلام سفارش:") : QStringLiteral("لیست اقلام سفارش:"), this, true));
    for (const Item &l : o.items) {
        auto *row = new QHBoxLayout;
        QString name = BidiText::isolate(l.itemName) + QStringLiteral(" (") + OrderTools::count(l.quantity);
        if (!desktop)
            name += QLatin1Char(' ') + l.unit;
        name += QLatin1Char(')');
        // The name takes the row's free width and wraps inside it (a long name of Latin
        // and Persian words is never laid out past the panel's edge); the amount keeps
        // one line.
        auto *nameLabel = text(BidiText::persianLine(name), this);
        nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        nameLabel->setMinimumWidth(60);
        row->addWidget(nameLabel, 1);
        const double figure = OrderTools::lineFigures(l).amount;
        auto *amount = text(desktop ? OrderTools::amount(figure) : OrderTools::money(figure), this);
        amount->setWordWrap(false);
        row->addWidget(amount, 0, Qt::AlignTop);
        col->addLayout(row);
    }
    auto *totals = new QFrame(this);
    totals->setStyleSheet(QStringLiteral("QFrame{background:%1;border-radius:8px}")
                              .arg(owed == 0  ? QStringLiteral("#E0F2F1")
                                   : owed > 0 ? QStringLiteral("#FFEBEE")
                                              : QStringLiteral("#E3F2FD")));
    auto *tcol = new QVBoxLayout(totals);
    // Every figure that makes the remaining amount, so the rows add up.
    for (const OrderTools::TotalRow &r : OrderTools::totalRows(o, !desktop))
        tcol->addWidget(new InfoPanelRow(r.title, OrderTools::money(r.amount), totals));
    auto *owedRow = new InfoPanelRow(desktop ? QStringLiteral("مانده فاکتور:") : QStringLiteral("مانده قابل پرداخت:"),
                                     OrderListModel::owedText(owed), totals);
    owedRow->setObjectName(QStringLiteral("owedRow"));
    owedRow->valueLabel()->setStyleSheet(QStringLiteral("color:%1").arg(OrderListModel::owedColor(owed).name()));
    tcol->addWidget(owedRow);
    col->addWidget(totals);
    if (!desktop && o.description && !o.description->isEmpty())
        col->addWidget(text(QStringLiteral("توضیحات: ") + BidiText::isolate(*o.description), this));
    col->addStretch();

    auto *actions = new QHBoxLayout;
    ActionButton::Options del;
    del.label = QStringLiteral("حذف فاکتور");
    del.icon = QStringLiteral("delete");
    del.bgColor = QColor(0xE5, 0x39, 0x35);
    auto *deleteButton = new ActionButton([this] { askDelete(); }, del, this);
    deleteButton->setObjectName(QStringLiteral("deleteOrder"));
    ActionButton::Options edit;
    edit.label = QStringLiteral("ویرایش / مشاهده کامل");
    edit.icon = QStringLiteral("edit");
    auto *editButton = new ActionButton([this] { openEditor(); }, edit, this);
    editButton->setObjectName(QStringLiteral("editOrder"));
    for (ActionButton *b : {deleteButton, editButton})
        b->setFocusPolicy(Qt::StrongFocus);
    actions->addWidget(deleteButton);
    actions->addWidget(editButton);
    col->addLayout(actions);
}

bool OrderInfoView::readStored(std::shared_ptr<Order> &stored)
{
    try {
        stored = YurnBoxes::getOrders().get(m_order->orderId.toStdString());
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("خواندن سفارش ناموفق بود")});
        return false;
    }
    if (!stored) {
        UserMessages::showSnack(window(), goneMessage(), SnackType::warning);
        emit deleted();
        return false;
    }
    return true;
}

void OrderInfoView::openEditor()
{
    // The editor opens on the order as it is stored now, whatever this view still shows.
    std::shared_ptr<Order> stored;
    if (!readStored(stored))
        return;
    utils::goTo(this, QStringLiteral("/AddOrderScreen"), QVariant::fromValue(stored));
    emit editorOpening();
}

CustomAlert *OrderInfoView::askDelete()
{
    if (!UserTools::userPermission(this, QStringLiteral("deleteOrder")))
        return nullptr;
    std::shared_ptr<Order> stored;
    if (!readStored(stored))
        return nullptr;
    return confirmDelete(stored);
}

CustomAlert *OrderInfoView::confirmDelete(const std::shared_ptr<const Order> &asked)
{
    auto *extra = new QWidget;
    auto *column = new QVBoxLayout(extra);
    column->setContentsMargins(0, 0, 0, 0);
    // The order as stored is not the one shown: what changed is said before it goes.
    if (asked->toJson() != m_order->toJson()) {
        auto *lead = new QLabel(QStringLiteral("این سفارش از وقتی نشان داده شد، جای دیگری تغییر کرده و ذخیره شده است:"), extra);
        lead->setObjectName(QStringLiteral("storedChangeLead"));
        lead->setWordWrap(true);
        column->addWidget(lead);
        auto *lines = new QLabel(QStringLiteral("• ") + OrderTools::storedChange(*m_order, *asked).join(QStringLiteral("\n• ")), extra);
        lines->setObjectName(QStringLiteral("storedChangeLines"));
        lines->setWordWrap(true);
        lines->setStyleSheet(QStringLiteral("color:#BF360C;background:#FFF3E0;border-radius:6px;padding:6px;"));
        column->addWidget(lines);
    }
    auto *box = new QCheckBox(QStringLiteral("بازگرداندن کالاهای سفارش به انبار"), extra);
    box->setChecked(AppProviders::setting().returnToStorage());
    connect(box, &QCheckBox::toggled, &AppProviders::setting(), &SettingProvider::setReturnToStorage);
    column->addWidget(box);
    auto ref = std::make_shared<QPointer<CustomAlert>>();
    QPointer<OrderInfoView> self(this);
    auto *alert = new CustomAlert(
        QStringLiteral("آیا از حذف این سفارش مطمئن هستید؟"),
        [self, ref, asked] {
            if (*ref)
                (*ref)->closeWith(QVariant(true));
            if (self)
                self->deleteAsked(asked);
        },
        {}, extra, window());
    *ref = alert;
    connect(alert, &CustomAlert::answered, alert, &QObject::deleteLater);
    alert->open();
    return alert;
}

void OrderInfoView::deleteAsked(const std::shared_ptr<const Order> &asked)
{
    // Only the version the person was asked about goes: one changed while the question
    // was open is asked about again, with its change.
    std::shared_ptr<Order> stored;
    if (!readStored(stored))
        return;
    if (stored->toJson() != asked->toJson()) {
        confirmDelete(stored);
        return;
    }
    deleteNow(AppProviders::setting().returnToStorage());
}

bool OrderInfoView::deleteNow(bool returnStock)
{
    try {
        StockedSave::deleteOrder(m_order->orderId, returnStock);
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("حذف سفارش ناموفق بود")});
        return false;
    }
    emit deleted();
    return true;
}

OrderInfoPanel::OrderInfoPanel(std::shared_ptr<Order> order, QWidget *parent) : QWidget(parent)
{
    const QString title = QStringLiteral("مشخصات فاکتور #") +
                          utils::toPersianDigits(QString::number(order->billNumber.value_or(0)));
    m_view = new OrderInfoView(std::move(order), OrderInfoView::Look::dialog);
    m_dialog = new CustomDialog(title, m_view, {}, parent);
    setParent(m_dialog);
    hide();
    connect(m_view, &OrderInfoView::deleted, m_dialog, [this] { m_dialog->closeWith(QVariant(true)); });
    // A modal dialog left over the editor would hold it out of reach.
    connect(m_view, &OrderInfoView::editorOpening, m_dialog, [this] { m_dialog->closeWith(QVariant()); });
}

void OrderInfoPanel::showOver() { m_dialog->showOver(); }
