/*
 * Edits the SMS gateway's address and account in a dialog. openFrom checks the right to edit and
 * shows the panel, the constructor fills it from the stored configuration, and save() validates,
 * writes and closes. Problems are reported in the message label and leave the dialog open with
 * what was typed.
 */
#include "screens/user_screen/panels/sms_gateway_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_text_field.h"
#include "constants/user_messages.h"
#include "constants/utils_ui.h"
#include "screens/user_screen/services/staff_session.h"
#include "services/backend_services.h"
#include "services/sms/sms_gateway.h"
#include "services/user_permission.h"

namespace {

CustomTextField *field(const char *name, const QString &label, bool obscure = false)
{
    CustomTextFieldOptions o;
    o.label = label;
    o.maxLength = 200;
    o.obscure = obscure;
    // AlignAbsolute stops Qt from mirroring the alignment in a right-to-left layout, so addresses
    // and account names stay on the left.
    o.textAlign = Qt::AlignLeft | Qt::AlignAbsolute;
    auto *f = new CustomTextField(o);
    f->setObjectName(QLatin1String(name));
    return f;
}

// Carries the content widget from content(), which runs before the panel's own members exist, to
// the constructor body, which adds the save button to its layout.
QWidget *g_content = nullptr;

QWidget *content()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addWidget(field("smsHost", QStringLiteral("نشانی سرویس پیامک (https://...)")));
    column->addWidget(field("smsUser", QStringLiteral("نام کاربری حساب پیامک")));
    column->addWidget(field("smsPassword", QStringLiteral("رمز حساب پیامک"), true));
    auto *message = new QLabel;
    message->setObjectName(QStringLiteral("smsMessage"));
    message->setWordWrap(true);
    column->addWidget(message);
    g_content = box;
    return box;
}

} // namespace

SmsGatewayPanel::SmsGatewayPanel(QWidget *parent) : CustomDialog(QStringLiteral("ورود با پیامک"), content(), {}, parent)
{
    setObjectName(QStringLiteral("smsGatewayPanel"));
    // The fields are looked up by the object names given in content(), so a name must be changed
    // in both places.
    m_host = findChild<CustomTextField *>(QStringLiteral("smsHost"));
    m_user = findChild<CustomTextField *>(QStringLiteral("smsUser"));
    m_password = findChild<CustomTextField *>(QStringLiteral("smsPassword"));
    m_message = findChild<QLabel *>(QStringLiteral("smsMessage"));
    QString why;
    const auto stored = SmsGatewayConfig::load(&why);
    // A stored file that was refused: the person sees why, and saving writes a new one.
    m_message->setText(why);
    if (stored) {
        m_host->setText(stored->baseUrl.toString());
        m_user->setText(stored->userName);
        // The stored password is not put in the field; the placeholder only tells that there is
        // one.
        if (!stored->password.isEmpty() && m_password->lineEdit())
            m_password->lineEdit()->setPlaceholderText(QStringLiteral("بدون تغییر"));
    }
    ActionButtonOptions o;
    o.label = QStringLiteral("ذخیره");
    o.icon = QStringLiteral("done");
    o.height = 36;
    auto *button = new ActionButton([this] { save(); }, o);
    button->setObjectName(QStringLiteral("smsSave"));
    g_content->layout()->addWidget(button);
}

bool SmsGatewayPanel::save()
{
    // The right is checked again here because save() is public and can be called without openFrom.
    if (!mayEdit())
        return false;
    SmsGatewayConfig config;
    config.baseUrl = QUrl(m_host->text().trimmed());
    config.userName = m_user->text().trimmed();
    // Unlike the address and user name, the password is not trimmed, as spaces may belong to it.
    config.password = m_password->text();
    if (!BackendConfig::isAllowedBaseUrl(config.baseUrl)) {
        m_message->setText(QStringLiteral("نشانی باید با https آغاز شود."));
        return false;
    }
    QString error;
    if (!SmsGatewayConfig::save(config, &error)) {
        m_message->setText(QStringLiteral("ذخیره نشد: ") + error);
        return false;
    }
    UserMessages::showSnack(this, QStringLiteral("تنظیمات پیامک ذخیره شد"), SnackType::success);
    closeWith(true);
    return true;
}

bool SmsGatewayPanel::mayEdit() { return UserEditorRules::managesStaff(StaffSession::editorContext(std::nullopt)); }

void SmsGatewayPanel::openFrom(QWidget *from)
{
    if (!mayEdit()) {
        UserTools::showDenial(from);
        return;
    }
    auto *panel = new SmsGatewayPanel(from->window());
    // No pointer to the panel is kept, so it deletes itself on closing.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->showOver();
}
