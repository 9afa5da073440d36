/*
 * Holds the roles being edited as maps of a name and a list of routes. The list names what the
 * role may not do, so allowing an id removes it and forbidding adds it. m_selected is an index
 * into the roles, or -1 when there are none, and the permission calls work on that role.
 */
#include "screens/user_screen/services/role_editor_model.h"

#include <algorithm>

#include "services/permission_rules.h"

namespace {

const QString kName = QStringLiteral("name");
const QString kRoutes = QStringLiteral("routes");

} // namespace

QVariantMap RoleEditorModel::defaultRole()
{
    return {{kName, QStringLiteral("فروشنده")},
            {kRoutes,
             QStringList{QStringLiteral("/SettingScreen"), QStringLiteral("/ShopInfoScreen"),
                         QStringLiteral("/user-types-screen"), QStringLiteral("/add-item-screen"),
                         QStringLiteral("/analytics-screen"), QStringLiteral("backup-screen"),
                         QStringLiteral("/user-list-screen"), QStringLiteral("/add-user-screen"),
                         QStringLiteral("deleteUser")}}};
}

// A new role starts with the customer list and the sensitive ids denied; they are opened one by
// one through setAllowed.
QVariantMap RoleEditorModel::newRole(const QString &name)
{
    QStringList routes{QStringLiteral("/CustomerListScreen")};
    routes << PermissionRules::sensitiveIds();
    return {{kName, name}, {kRoutes, routes}};
}

RoleEditorModel::RoleEditorModel(const std::optional<QList<QVariantMap>> &stored)
{
    if (stored)
        m_roles = *stored;
    // A missing or empty stored list gets the default role, so index 0 is valid from the start.
    if (m_roles.isEmpty())
        m_roles.append(defaultRole());
    m_selected = 0;
}

std::optional<QVariantMap> RoleEditorModel::selectedRole() const
{
    if (m_selected < 0 || m_selected >= m_roles.size())
        return std::nullopt;
    return m_roles.at(m_selected);
}

void RoleEditorModel::select(int index)
{
    // An index out of range is ignored and the earlier selection stays.
    if (index >= 0 && index < m_roles.size())
        m_selected = index;
}

RoleEditorModel::AddResult RoleEditorModel::add(const QString &typedName)
{
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return AddResult::empty;
    for (const QVariantMap &role : m_roles) {
        // Both names are compared trimmed, so " Seller" and "Seller" clash; case still matters.
        if (role.value(kName).toString().trimmed() == name)
            return AddResult::duplicate;
    }
    m_roles.append(newRole(name));
    if (m_selected < 0)
        m_selected = 0;
    return AddResult::added;
}

QString RoleEditorModel::message(AddResult result)
{
    switch (result) {
    case AddResult::empty:
        return QStringLiteral(" ضروری !");
    case AddResult::duplicate:
        return QStringLiteral("این نام قبلا ثبت شده است");
    case AddResult::added:
        break;
    }
    return {};
}

bool RoleEditorModel::allows(const QString &id) const
{
    const auto role = selectedRole();
    // With no role selected there is no denial list, so the answer is true.
    return !role || !role->value(kRoutes).toStringList().contains(id);
}

void RoleEditorModel::setAllowed(const QString &id, bool allowed)
{
    if (m_selected < 0 || m_selected >= m_roles.size())
        return;
    QVariantMap &role = m_roles[m_selected];
    QStringList routes = role.value(kRoutes).toStringList();
    // removeAll also clears an id stored twice, which a single removal would leave denied.
    if (allowed)
        routes.removeAll(id);
    else if (!routes.contains(id))
        routes.append(id);
    role.insert(kRoutes, routes);
}

void RoleEditorModel::removeSelected()
{
    const auto role = selectedRole();
    if (!role)
        return;
    // Removes every role with this exact name, not just the selected index, then selects the first
    // one left or -1.
    const QString name = role->value(kName).toString();
    m_roles.erase(std::remove_if(m_roles.begin(), m_roles.end(),
                                 [&](const QVariantMap &r) { return r.value(kName).toString() == name; }),
                  m_roles.end());
    m_selected = m_roles.isEmpty() ? -1 : 0;
}

QList<QVariantMap> RoleEditorModel::toStore() const
{
    // An emptied list is stored as the default role, while the model itself stays empty.
    if (m_roles.isEmpty())
        return {defaultRole()};
    return m_roles;
}
