/*
 * Asks for a new password twice and closes the dialog with it once both entries agree. The fields
 * and button are built by free functions while the base class is being constructed, handed over
 * through file-level pointers, and wired to confirm() in the constructor body. The button and the
 * Enter key both end in confirm().
 */
#include "screens/user_screen/panels/set_password_panel.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "screens/user_screen/widgets/pass_text_field.h"

namespace {

QWidget *content(PassTextField *&first, PassTextField *&second)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    first = new PassTextField(QStringLiteral("رمز جدید"));
    first->setObjectName(QStringLiteral("newPassword"));
    column->addWidget(first);
    // The validator captures this copy of the pointer, so it stays bound to its own panel's field
    // when a later panel overwrites g_first.
    PassTextField *firstField = first;
    second = new PassTextField(QStringLiteral("تکرار رمز جدید"), true, [firstField](const QString &text) -> std::optional<QString> {
        if (text != firstField->text())
            return QStringLiteral("تکرار رمز اشتباه است");
        return std::nullopt;
    });
    second->setObjectName(QStringLiteral("repeatPassword"));
    column->addWidget(second);
    return box;
}

PassTextField *g_first = nullptr;
PassTextField *g_second = nullptr;
ActionButton *g_confirm = nullptr;

// "تغییر" stands in the dialog's action row, under the fields and outside their
// scrolling part, so a message under a field never hides it.
CustomDialogOptions options()
{
    ActionButtonOptions o;
    o.label = QStringLiteral("تغییر");
    o.icon = QStringLiteral("done");
    o.height = 36;
    // Created without an action, since no panel object is ready at this point; the constructor
    // sets it.
    g_confirm = new ActionButton({}, o);
    g_confirm->setObjectName(QStringLiteral("confirmPassword"));
    CustomDialogOptions d;
    d.actions = {g_confirm};
    return d;
}

} // namespace

SetPasswordPanel::SetPasswordPanel(QWidget *parent)
    : CustomDialog(QStringLiteral("تنظیم رمزعبور"), content(g_first, g_second), options(), parent), m_new(g_first),
      m_repeat(g_second)
{
    setObjectName(QStringLiteral("setPasswordPanel"));
    g_confirm->setOnPress([this] { confirm(); });
}

bool SetPasswordPanel::confirm()
{
    // Two empty fields would agree with each other, hence the separate test for an empty password.
    if (!m_repeat->validate() || m_new->text().isEmpty())
        return false;
    closeWith(m_new->text());
    return true;
}

void SetPasswordPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is consumed even when confirm() refuses, so CustomDialog does not act on it.
        confirm();
        return;
    }
    CustomDialog::keyPressEvent(event);
}
