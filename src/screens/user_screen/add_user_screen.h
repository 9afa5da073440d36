#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "models/user.h"
#include "screens/user_screen/services/user_editor_rules.h"
#include "common/widgets/custom_alert.h"
#include "screens/user_screen/panels/set_password_panel.h"

class ActionButton;
class CustomTextField;
class DropListModel;
class ItemImageHolder;
class PassTextField;

// "افزودن کاربر" / "ویرایش کاربر": a staff user's picture, role, name, e-mail, phone,
// login name, password and description. Only an administrator (or anyone before the
// first account) adds users, edits others and picks roles; others edit themselves.
class AddUserScreen : public QWidget {
    Q_OBJECT
public:
    explicit AddUserScreen(const QVariant &argument = QVariant(), QWidget *parent = nullptr);

    const UserEditorContext &context() const { return m_ctx; }
    bool isDenied() const { return m_denied; }
    CustomTextField *field(const QString &objectName) const;
    DropListModel *roleMenu() const { return m_roles; }
    const QString &selectedUserType() const { return m_selectedType; }
    void setSelectedUserType(const QString &type);
    PassTextField *passwordField() const { return m_password; }
    SetPasswordPanel *passwordPanel() const { return m_panel; }
    CustomAlert *deleteAlert() const { return m_alert; }
    QWidget *deleteButton() const { return m_delete; }
    const std::optional<QString> &newPassword() const { return m_newPassword; }
    void setPicturePath(const std::optional<QString> &path);

    void openPasswordPanel();
    void openRoleEditor();
    // The bottom button: true when stored (the editor then closes).
    bool saveUser();
    void askDelete();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshRoles();
    void closeEditor();
    UserEditorContext m_ctx;
    bool m_denied = false;
    std::optional<QString> m_picture;
    std::optional<QString> m_newPassword;
    QString m_selectedType;
    ItemImageHolder *m_holder = nullptr;
    DropListModel *m_roles = nullptr;
    PassTextField *m_password = nullptr;
    QWidget *m_delete = nullptr;
    QList<CustomTextField *> m_fields;
    QPointer<SetPasswordPanel> m_panel;
    QPointer<CustomAlert> m_alert;
};
