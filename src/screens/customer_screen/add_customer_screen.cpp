#include "screens/customer_screen/add_customer_screen.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_text_field.h"
#include "common/image/item_image_holder.h"
#include "constants/user_messages.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "navigator.h"
#include "screens/customer_screen/services/customer_tools.h"
#include "screens/side_bar/widgets/screen_frame.h"

namespace {

struct FieldSpec {
    const char *name;
    const char *label;
    int lines;
    int maxLength;
    bool numeric;
    bool required;
};

const FieldSpec kFields[] = {
    {"name", "نام", 1, 35, false, true},
    {"lastName", "نام خانوادگی", 1, 35, false, false},
    {"nickName", "نام مستعار", 1, 35, false, false},
    {"phone", "شماره تلفن اول", 1, 35, true, false},
    {"phone2", "شماره تلفن دوم", 1, 35, true, false},
    {"description", "توضیحات", 4, 120, false, false},
};

} // namespace

AddCustomerScreen::AddCustomerScreen(const QVariant &argument, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addCustomerScreen"));
    if (argument.metaType() == QMetaType::fromType<User>())
        m_old = argument.value<User>();

    auto *frame = new ScreenFrame(m_old ? QStringLiteral("ویرایش مشتری") : QStringLiteral("افزودن مشتری"), {}, this);
    QVBoxLayout *column = frame->setCardBody(500, 16, 8);

    m_holder = new ItemImageHolder(std::nullopt, [this](const std::optional<QString> &path) { setPicturePath(path); });
    m_holder->setObjectName(QStringLiteral("customerPicture"));
    m_holder->setFixedSize(267, 150);
    column->addWidget(m_holder, 0, Qt::AlignHCenter);

    for (const FieldSpec &spec : kFields) {
        CustomTextFieldOptions o;
        o.label = QString::fromUtf8(spec.label);
        o.maxLine = spec.lines;
        o.maxLength = spec.maxLength;
        o.validate = spec.required;
        o.textFormat = spec.numeric ? TextFormatter::number : TextFormatter::normal;
        if (spec.required) {
            o.extraValidate = [](const QString &text) -> std::optional<QString> {
                if (text.trimmed().isEmpty())
                    return QStringLiteral(" ضروری !");
                return std::nullopt;
            };
        }
        auto *field = new CustomTextField(o);
        field->setObjectName(QLatin1String(spec.name));
        if (spec.numeric && field->lineEdit()) {
            // A phone number: digits (Latin, Persian or Arabic), a leading "+", blanks and
            // dashes; letters are refused as they are typed.
            static const QRegularExpression phone(QStringLiteral("^\\+?[0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669} \\-]*$"));
            field->lineEdit()->setValidator(new QRegularExpressionValidator(phone, field));
        }
        column->addWidget(field);
        m_fields.append(field);
    }

    CustomFloatActionButtonOptions fo;
    fo.label = QStringLiteral("ذخیره کردن");
    fo.icon = QStringLiteral("done");
    auto *fab = new CustomFloatActionButton([this] { save(); }, fo, this);
    fab->setObjectName(QStringLiteral("saveCustomer"));
    m_fab = fab;
    // The button floats over a band of its own under the fields, so that on a low window
    // the last field scrolls clear of it.
    frame->keepBottomBand(fab->sizeHint().height() + 32);

    replaceOldCustomer();
}

CustomTextField *AddCustomerScreen::field(const QString &objectName) const
{
    for (auto *f : m_fields)
        if (f->objectName() == objectName)
            return f;
    return nullptr;
}

void AddCustomerScreen::setPicturePath(const std::optional<QString> &path)
{
    m_picture = path;
    m_holder->setPath(path);
}

void AddCustomerScreen::replaceOldCustomer()
{
    if (m_old) {
        const User &c = *m_old;
        field(QStringLiteral("name"))->setText(c.name);
        field(QStringLiteral("lastName"))->setText(c.lastName.value_or(QString()));
        field(QStringLiteral("nickName"))->setText(c.nickName.value_or(QString()));
        field(QStringLiteral("phone"))->setText(c.phone.value_or(QString()));
        field(QStringLiteral("phone2"))->setText(c.phoneNumbers && !c.phoneNumbers->isEmpty() ? c.phoneNumbers->first()
                                                                                              : QString());
        field(QStringLiteral("description"))->setText(c.description.value_or(QString()));
        setPicturePath(CustomerTools::picturePath(c.image));
    }
    if (auto *edit = field(QStringLiteral("name"))->lineEdit())
        edit->setFocus();
}

bool AddCustomerScreen::save()
{
    if (!CustomTextField::validateAll(this))
        return false;
    CustomerTools::CustomerForm form{field(QStringLiteral("name"))->text(),     field(QStringLiteral("lastName"))->text(),
                                     field(QStringLiteral("nickName"))->text(), field(QStringLiteral("phone"))->text(),
                                     field(QStringLiteral("phone2"))->text(),   field(QStringLiteral("description"))->text(),
                                     m_picture};
    try {
        CustomerTools::saveCustomer(form, m_old);
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e,
                                  {.route = QStringLiteral("AddCustomerScreen saveCustomerOnLocalStorage error "),
                                   .showSnackbar = true,
                                   .title = QStringLiteral("خطا در ذخیره‌سازی کاربر مشتری")});
        return false;
    }
    if (m_old) {
        if (RouteNavigator *nav = RouteNavigator::instance())
            if (nav->currentPage() && nav->currentPage() == RoutePage::pageOf(this))
                nav->pop(false);
        return true;
    }
    for (auto *f : m_fields)
        f->setText(QString());
    // The next customer starts without a picture: the last one's is not theirs.
    setPicturePath(std::nullopt);
    UserMessages::showSnack(this, QStringLiteral("مشتری به لیست افزوده شد!"), SnackType::success);
    if (auto *edit = field(QStringLiteral("name"))->lineEdit())
        edit->setFocus();
    return true;
}

void AddCustomerScreen::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !qobject_cast<QPlainTextEdit *>(focusWidget())) {
        save();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AddCustomerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = m_fab->sizeHint();
    int x = layoutDirection() == Qt::RightToLeft ? 24 : width() - size.width() - 24;
    if (utils::screenType(this) != ScreenType::mobile)
        x = (width() - size.width()) / 2;
    m_fab->setGeometry(x, height() - size.height() - 16, size.width(), size.height());
    m_fab->raise();
}
