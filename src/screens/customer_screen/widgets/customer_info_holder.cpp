#include "screens/customer_screen/widgets/customer_info_holder.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "constants/bidi_text.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "screens/customer_screen/panels/customer_info_panel.h"
#include "screens/customer_screen/services/customer_tools.h"
#include "screens/customer_screen/widgets/avatar.h"
#include "screens/home_screen/widgets/layout_tools.h"

namespace {

const QChar kWordJoiner(0x2060);

QLabel *line(const QString &text, const char *name, bool bold = false)
{
    auto *l = new QLabel(text);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText); // typed texts: markup in them is letters
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Whether a line may break next to the character as part of a word's letters (a letter, a
// figure, a mark, a format character or half of a pair of surrogates): no joiner is needed
// between two of them, and none may part a pair of surrogates or a joining control.
bool staysInWord(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c.category() == QChar::Other_Format;
}

// A typed text as the box's word-wrapping label shows it: each line an isolated run of its
// own, and a line of the label breaks only between its words, never inside one (word joiners
// hold the brackets, slashes and signs of a word to its letters, so "Dairy <i>Co</i> & Sons"
// never breaks inside "</i>"). For display only.
QString wrappedLines(const QString &typed)
{
    QStringList lines = typed.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const QString clean = BidiText::withoutControls(line);
        QString held;
        held.reserve(clean.size() * 2);
        for (qsizetype i = 0; i < clean.size(); ++i) {
            const QChar c = clean.at(i);
            held.append(c);
            if (i + 1 == clean.size())
                break;
            const QChar next = clean.at(i + 1);
            // Between two characters of one word where one is no letter: a joiner (never next
            // to a space, where a line may break).
            if (!c.isSpace() && !next.isSpace() && (!staysInWord(c) || !staysInWord(next)))
                held.append(kWordJoiner);
        }
        line = BidiText::isolate(held);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

CustomerInfoHolder::CustomerInfoHolder(const std::optional<User> &customer, QWidget *parent)
    : QWidget(parent), m_customer(customer)
{
    setObjectName(QStringLiteral("customerInfoHolder"));
    setFocusPolicy(Qt::StrongFocus);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(4, 4, 4, 4);
    rebuild();
}

void CustomerInfoHolder::setCustomer(const std::optional<User> &customer)
{
    m_customer = customer;
    rebuild();
}

void CustomerInfoHolder::choose(const std::optional<User> &customer)
{
    setCustomer(customer);
    emit customerChanged(customer);
}

void CustomerInfoHolder::pick()
{
    QPointer<CustomerInfoHolder> self(this);
    utils::goTo(this, QStringLiteral("/CustomerListScreen"), QVariant(QStringLiteral("addBook")),
                [self](const std::optional<QVariant> &result) {
                    if (self && result && result->canConvert<User>())
                        self->choose(result->value<User>());
                });
}

void CustomerInfoHolder::openDetails()
{
    if (!m_customer)
        return;
    auto *panel = new CustomerInfoPanel(*m_customer, CustomerInfoPanel::Mode::holder, window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CustomerInfoHolder> self(this);
    connect(panel, &CustomDialog::closedWith, this, [self](const QVariant &value) {
        if (!self)
            return;
        if (value.canConvert<User>() && value.metaType() == QMetaType::fromType<User>())
            self->choose(value.value<User>());
        else if (value.typeId() == QMetaType::QString && value.toString() == QStringLiteral("delete"))
            self->choose(std::nullopt);
    });
    panel->showOver();
}

QStringList CustomerInfoHolder::lines() const
{
    QStringList out;
    for (auto *l : findChildren<QLabel *>()) {
        if (l->objectName().startsWith(QStringLiteral("holderLine")))
            out << QString(l->text()).remove(kWordJoiner);
    }
    return out;
}

void CustomerInfoHolder::rebuild()
{
    LayoutTools::clearLayout(m_column);
    if (!m_customer) {
        ActionButtonOptions o;
        o.label = QStringLiteral("انتخاب طرف حساب");
        o.icon = QStringLiteral("person");
        o.height = 36;
        auto *button = new ActionButton([this] { pick(); }, o);
        button->setObjectName(QStringLiteral("pickCustomer"));
        m_column->addWidget(button, 0, Qt::AlignCenter);
        return;
    }
    const User &c = *m_customer;
    auto *textBox = new QWidget;
    auto *texts = new QVBoxLayout(textBox);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    // Typed texts as typed: each line in its own direction, wrapped between its words.
    texts->addWidget(line(wrappedLines(c.fullName()), "holderLineName", true));
    if (c.nickName && !c.nickName->isEmpty())
        texts->addWidget(line(wrappedLines(*c.nickName), "holderLineNick"));
    if (c.phone && !c.phone->isEmpty()) {
        QStringList numbers{*c.phone};
        numbers += c.phoneNumbers.value_or(QStringList());
        texts->addWidget(line(utils::showPhones(numbers), "holderLinePhones"));
    }
    if (c.description && !c.description->isEmpty())
        texts->addWidget(line(wrappedLines(*c.description), "holderLineDescription"));

    auto *avatar = new Avatar(CustomerTools::picturePath(c.image), 48);
    if (m_wide) {
        m_column->addWidget(avatar, 0, Qt::AlignHCenter);
        m_column->addWidget(textBox);
    } else {
        auto *rowBox = new QWidget;
        auto *row = new QHBoxLayout(rowBox);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(avatar);
        row->addWidget(textBox, 1);
        m_column->addWidget(rowBox);
    }
    setToolTip(QStringLiteral("جزئیات مشتری"));
}

void CustomerInfoHolder::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (m_customer && rect().contains(event->position().toPoint()))
        openDetails();
}

void CustomerInfoHolder::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        m_customer ? openDetails() : pick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CustomerInfoHolder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = utils::screenType(this) != ScreenType::mobile;
    if (wide != m_wide) {
        m_wide = wide;
        rebuild();
    }
}
