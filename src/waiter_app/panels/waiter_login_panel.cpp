/*
 * Collects a user name and a password in a dialog and hands them to the order saver and the LAN
 * client. The form is built by a free function before the dialog exists, so the constructor finds
 * the two fields again by object name. The confirm button and the Enter key in either field lead
 * to confirm(), which stores both values, asks for the order states and closes with true.
 */
#include "waiter_app/panels/waiter_login_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/widgets/custom_text_field.h"
#include "services/lan/client_provider.h"
#include "waiter_app/services/waiter_order_saver.h"

namespace {
CustomTextField *loginField(const QString &label, const char *name, bool obscure)
{
    // Both fields are validated and limited to 35 characters; AlignAbsolute keeps the text on the
    // left even in a right-to-left layout.
    CustomTextField::Options o;
    o.label = label;
    o.validate = true;
    o.obscure = obscure;
    o.maxLength = 35;
    o.textAlign = Qt::AlignLeft | Qt::AlignAbsolute;
    auto *f = new CustomTextField(o);
    f->setObjectName(QLatin1String(name));
    return f;
}

QWidget *content(const QString &reason)
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    auto *why = new QLabel(reason);
    why->setWordWrap(true);
    why->setObjectName(QStringLiteral("loginReason"));
    col->addWidget(why);
    col->addWidget(loginField(QStringLiteral("نام کاربری"), "waiterUserName", false));
    col->addWidget(loginField(QStringLiteral("رمز عبور"), "waiterPassword", true));
    return w;
}
} // namespace

WaiterLoginPanel::WaiterLoginPanel(const QString &reason, QWidget *parent)
    : CustomDialog(QStringLiteral("ورود سفارش‌گیر"), content(reason), {}, parent)
{
    setObjectName(QStringLiteral("waiterLogin"));
    // These names must match the ones content() gives its fields; with a mismatch findChild
    // returns null and the lines below would dereference it.
    m_userName = findChild<CustomTextField *>(QStringLiteral("waiterUserName"));
    m_password = findChild<CustomTextField *>(QStringLiteral("waiterPassword"));
    // A known waiter's name is filled in, so the focus at the end goes to the password; with an
    // empty name it goes to the name field.
    if (const std::optional<User> waiter = WaiterOrderSaver::waiter())
        m_userName->setText(waiter->userName.value_or(QString()));
    auto *ok = new QPushButton(QStringLiteral("تایید"));
    ok->setObjectName(QStringLiteral("loginConfirm"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("انصراف"));
    cancel->setObjectName(QStringLiteral("loginCancel"));
    connect(ok, &QPushButton::clicked, this, &WaiterLoginPanel::confirm);
    connect(cancel, &QPushButton::clicked, this, [this] { closeWith(QVariant()); });
    for (CustomTextField *f : {m_userName, m_password})
        if (QLineEdit *edit = f->lineEdit())
            connect(edit, &QLineEdit::returnPressed, this, &WaiterLoginPanel::confirm);
    if (auto *l = box()->layout()) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->addStretch();
        h->addWidget(cancel);
        h->addWidget(ok);
        l->addWidget(row);
    }
    (m_userName->text().isEmpty() ? m_userName : m_password)->setFocus();
}

void WaiterLoginPanel::confirm()
{
    // Both checks run before the test, so the password is validated even when the name has already
    // failed.
    const bool nameOk = m_userName->validate();
    const bool passwordOk = m_password->validate();
    if (!nameOk || !passwordOk)
        return;
    WaiterOrderSaver::setWaiterName(m_userName->text());
    ClientProvider::instance().setStaffPassword(m_password->text());
    // The waiter is known now: the cards are brought up to date.
    ClientProvider::instance().askOrderStates();
    closeWith(QVariant(true));
}
