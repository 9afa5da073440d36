#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "common/widgets/custom_alert.h"

class CustomTextField;
class QVBoxLayout;
class RoleEditorModel;

// "مدیریت نقش‌ها": the roles, each a name and the permissions it denies. The roles are
// stored in the shop record when the screen is left, before the screen that opened it
// hears back (so the user editor reads the new roles), or at the latest when it goes.
class UserTypesScreen : public QWidget {
    Q_OBJECT
public:
    explicit UserTypesScreen(QWidget *parent = nullptr);
    ~UserTypesScreen() override;

    RoleEditorModel *model() const { return m_model.get(); }
    CustomTextField *nameField() const { return m_name; }
    CustomAlert *deleteAlert() const { return m_alert; }
    bool isDenied() const { return m_denied; }
    const QString &refusal() const { return m_refusal; }

    // "افزودن به نقش‌ها": true when added.
    bool addRole();
    void selectRole(int index);
    void setAllowed(const QString &id, bool allowed);
    void askDeleteRole();
    // Stores the roles (once); true when stored. A failure is reported.
    bool saveData();
    // Writes the roles into the shop record, when they change it.
    bool storeRoles();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    std::unique_ptr<RoleEditorModel> m_model;
    CustomTextField *m_name = nullptr;
    QVBoxLayout *m_body = nullptr;
    QPointer<CustomAlert> m_alert;
    QString m_refusal; // why the typed name was refused
    bool m_denied = false;
    bool m_saved = false;
};
