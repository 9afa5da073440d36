#include "screens/orders_screen/widgets/editor_fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/kit_style.h"
#include "common/widgets/text_limit.h"
#include "constants/error_handler.h"
#include "constants/utils_ui.h"
#include "constants/utils.h"
#include "models/shop.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/yurn_boxes.h"

TextDataField::TextDataField(const QString &label, double amount, const QColor &colour, bool showCurrency,
                             QWidget *parent)
    : QWidget(parent), m_showCurrency(showCurrency)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    auto *title = new QLabel(label, this);
    QFont f = title->font();
    f.setPointSize(10);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color:%1").arg(colour.name()));
    m_amount = new QLabel(this);
    m_amount->setLayoutDirection(Qt::LeftToRight);
    QFont bold = m_amount->font();
    bold.setBold(true);
    m_amount->setFont(bold);
    m_amount->setStyleSheet(QStringLiteral("color:%1").arg(colour.name()));
    row->addWidget(title);
    row->addStretch();
    row->addWidget(m_amount);
    setAmount(amount);
}

void TextDataField::setAmount(double amount)
{
    QString text = utils::addSeparator(amount);
    if (m_showCurrency)
        text += QLatin1Char(' ') + AppProviders::user().currency();
    m_amount->setText(text);
}

QString TextDataField::amountText() const { return m_amount->text(); }

TitleButton::TitleButton(const QString &label, const QString &value, std::function<void()> onTap, int width,
                         QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    auto *title = new QLabel(label, this);
    title->setStyleSheet(QStringLiteral("color:#757575"));
    m_value = new QPushButton(this);
    m_value->setFlat(true);
    m_value->setCursor(Qt::PointingHandCursor);
    m_value->setIcon(KitStyle::icon(QStringLiteral("edit"), QColor(0x19, 0x76, 0xD2), 14));
    m_value->setStyleSheet(QStringLiteral("QPushButton{color:#1976D2;font-weight:bold;border:none;padding:2px}"
                                          "QPushButton:focus{border:1px solid #ED921B;border-radius:4px}"));
    row->addWidget(title);
    row->addStretch();
    row->addWidget(m_value);
    setValue(value);
    connect(m_value, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    if (width > 0)
        setFixedWidth(width);
}

void TitleButton::setValue(const QString &value) { m_value->setText(utils::toPersianDigits(value)); }

void TitleButton::setReadOnly()
{
    // A value shown, not offered: no pencil, no hand, no focus, dark text.
    m_value->setIcon(QIcon());
    m_value->setCursor(Qt::ArrowCursor);
    m_value->setFocusPolicy(Qt::NoFocus);
    m_value->setStyleSheet(QStringLiteral("QPushButton{color:#37474F;font-weight:bold;border:none;padding:2px}"));
}

namespace {

// A snippet chip: click selects, long press or right click removes.
class SnippetChip : public QPushButton {
public:
    SnippetChip(const QString &text, std::function<void()> onTap, std::function<void()> onRemove, QWidget *parent)
        : QPushButton(text, parent), m_onRemove(std::move(onRemove))
    {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QPushButton{border:1px solid #BDBDBD;border-radius:8px;padding:2px 8px;"
                                     "background:white}QPushButton:focus{border-color:#ED921B}"));
        connect(this, &QPushButton::clicked, this, [this, onTap = std::move(onTap)] {
            if (!m_longPressed)
                onTap();
            m_longPressed = false;
        });
        m_timer.setSingleShot(true);
        m_timer.setInterval(600);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longPressed = true;
            removeLater();
        });
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::RightButton) {
            removeLater();
            return;
        }
        m_longPressed = false;
        m_timer.start();
        QPushButton::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        m_timer.stop();
        QPushButton::mouseReleaseEvent(e);
    }

private:
    void removeLater()
    {
        auto f = m_onRemove;
        QTimer::singleShot(0, [f] { f(); });
    }
    std::function<void()> m_onRemove;
    QTimer m_timer;
    bool m_longPressed = false;
};

void storeSnippets()
{
    auto shops = YurnBoxes::getShopInfo();
    if (shops.isEmpty())
        return;
    auto shop = std::make_shared<Shop>(*shops.getAt(0));
    shop->descriptionList = AppProviders::user().descriptionList;
    shops.put(std::int64_t(0), shop);
}

} // namespace

DescriptionBar::DescriptionBar(std::function<QString()> currentText, const QString &groupId, bool isPrivate,
                               std::function<void(const QString &)> onSelect, QWidget *parent)
    : QWidget(parent), m_current(std::move(currentText)), m_group(groupId), m_private(isPrivate),
      m_onSelect(std::move(onSelect))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(40);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget(scroll);
    m_row = new QHBoxLayout(inner);
    m_row->setContentsMargins(0, 2, 0, 2);
    scroll->setWidget(inner);
    auto *plus = new QToolButton(this);
    plus->setIcon(KitStyle::icon(QStringLiteral("add"), KitStyle::accent(), 18));
    plus->setToolTip(QStringLiteral("ذخیره توضیح"));
    connect(plus, &QToolButton::clicked, this, [this] { saveCurrent(); });
    outer->addWidget(scroll, 1);
    outer->addWidget(plus);
    connect(&AppProviders::user(), &UserProvider::changed, this, &DescriptionBar::rebuild);
    rebuild();
}

void DescriptionBar::setGroupId(const QString &groupId)
{
    m_group = groupId;
    rebuild();
}

QStringList DescriptionBar::shownValues() const { return m_shown; }

bool DescriptionBar::saveCurrent()
{
    const QString text = m_current ? m_current().trimmed() : QString();
    if (text.isEmpty())
        return false;
    for (const QVariantMap &s : AppProviders::user().descriptionList)
        if (s.value(QStringLiteral("value")).toString() == text)
            return false;
    AppProviders::user().addDescription(
        {{QStringLiteral("id"), m_group}, {QStringLiteral("value"), text}, {QStringLiteral("isPrivate"), m_private}});
    try {
        storeSnippets();
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("ذخیره توضیح ناموفق بود")});
    }
    return true;
}

void DescriptionBar::rebuild()
{
    while (QLayoutItem *item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown.clear();
    UserProvider &user = AppProviders::user();
    user.sortDescription(m_group);
    const QList<QVariantMap> snippets = user.descriptionList;
    for (const QVariantMap &s : snippets) {
        const QString id = s.value(QStringLiteral("id")).toString();
        const bool isPrivate = s.value(QStringLiteral("isPrivate")).toBool();
        const bool own = id == m_group;
        if (m_private ? !own : (!own && isPrivate))
            continue;
        const QString value = s.value(QStringLiteral("value")).toString();
        m_shown << value;
        auto *chip = new SnippetChip(
            value, [this, value] { if (m_onSelect) m_onSelect(value); },
            [s] { AppProviders::user().removeDescription(s); }, this);
        m_row->addWidget(chip);
    }
    m_row->addStretch();
}

DescriptionField::DescriptionField(const QString &text, Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_open(m_options.isOpen)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    if (m_options.showButton) {
        m_toggle = new QToolButton(this);
        m_toggle->setText(QStringLiteral("توضیحات"));
        m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(m_toggle, &QToolButton::clicked, this, [this] {
            setOpen(!m_open);
            emit toggled(m_open);
        });
        col->addWidget(m_toggle, 0, Qt::AlignRight);
    }
    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    m_edit = new QPlainTextEdit(m_body);
    m_edit->setPlaceholderText(m_options.label);
    m_edit->setTabChangesFocus(true);
    m_edit->setFixedHeight(22 * m_options.lines + 16);
    TextLimit::attach(m_edit, maxLength);
    m_edit->setPlainText(text);
    auto *bar = new DescriptionBar([this] { return m_edit->toPlainText(); }, m_options.groupId, m_options.isPrivate,
                                   [this](const QString &v) { m_edit->setPlainText(v); }, m_body);
    body->addWidget(bar);
    body->addWidget(m_edit);
    col->addWidget(m_body);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { emit textChanged(m_edit->toPlainText()); });
    setOpen(m_open);
}

QString DescriptionField::text() const { return m_edit->toPlainText(); }
void DescriptionField::setText(const QString &text) { m_edit->setPlainText(text); }

void DescriptionField::setOpen(bool open)
{
    m_open = open;
    m_body->setVisible(open || !m_options.showButton);
    if (m_toggle)
        m_toggle->setIcon(KitStyle::icon(open ? QStringLiteral("down") : QStringLiteral("add"), KitStyle::accent(), 16));
}
