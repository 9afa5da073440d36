#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The role editor's working list: roles ({"name", "routes"}, routes being the DENIED
// permission ids) in order, one of them selected. Read once from the shop record and
// written back whole when the editor is left.
class RoleEditorModel {
public:
    // The role stored when the shop has none.
    static QVariantMap defaultRole();
    // A role added in the editor: it denies the customer list and the sensitive ids.
    static QVariantMap newRole(const QString &name);

    // `stored` is the shop record's roles (none when the field is absent).
    explicit RoleEditorModel(const std::optional<QList<QVariantMap>> &stored);

    const QList<QVariantMap> &roles() const { return m_roles; }
    // -1 when none is selected.
    int selectedIndex() const { return m_selected; }
    std::optional<QVariantMap> selectedRole() const;
    void select(int index);

    enum class AddResult { added, empty, duplicate };
    // Adds a role under the trimmed name; it is not selected.
    AddResult add(const QString &typedName);
    // The message shown under the name field for a refused name; empty when added.
    static QString message(AddResult result);

    // Whether the selected role allows the id (not in its routes).
    bool allows(const QString &id) const;
    // Allowing removes the id from the selected role's routes; denying adds it once.
    void setAllowed(const QString &id, bool allowed);

    // Removes every role named like the selected one and selects the first left.
    void removeSelected();

    // What the shop record keeps: the working list, or the default role alone when empty.
    QList<QVariantMap> toStore() const;

private:
    QList<QVariantMap> m_roles;
    int m_selected = -1;
};
