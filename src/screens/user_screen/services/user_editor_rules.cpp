/*
 * Decides from a UserEditorContext what the staff editor permits and builds the user record it
 * saves. Nothing here reads a box or shows a dialog; the caller gathers the context and stores the
 * result. managesStaff and editsSelf are the base of the permission checks, and roleChoices is the
 * base of picking, preselecting and saving a role. A save calls for saveError first, since build
 * itself refuses nothing.
 */
#include "screens/user_screen/services/user_editor_rules.h"

#include "screens/user_screen/services/staff_tools.h"
#include "services/permission_rules.h"

namespace UserEditorRules {

namespace {

// Compares ids, not names, so a renamed user still counts as the same one. False for a new user or
// when nobody is logged in.
bool editsSelf(const UserEditorContext &ctx)
{
    return ctx.edited && ctx.active && ctx.edited->userId == ctx.active->userId;
}

} // namespace

bool isAdministrator(const std::optional<User> &user)
{
    return user && PermissionRules::isAdministrator(user->userType);
}

bool managesStaff(const UserEditorContext &ctx)
{
    // Without staff there is nobody to log in as, so the first account can be made by anyone.
    return !ctx.staffExists || isAdministrator(ctx.active);
}

bool mayOpen(const UserEditorContext &ctx)
{
    if (ctx.waiterEdition)
        return true;
    return managesStaff(ctx) || editsSelf(ctx);
}

bool mayPickRole(const UserEditorContext &ctx)
{
    // A single choice leaves nothing to pick; this is how an edited administrator keeps the role.
    return !ctx.waiterEdition && managesStaff(ctx) && roleChoices(ctx).size() > 1;
}

bool maySetPassword(const UserEditorContext &ctx)
{
    return ctx.waiterEdition || managesStaff(ctx) || editsSelf(ctx);
}

bool mayOpenRoleEditor(const UserEditorContext &ctx) { return !ctx.waiterEdition && managesStaff(ctx); }

bool showsDelete(const UserEditorContext &ctx)
{
    return ctx.edited && !PermissionRules::isAdministrator(ctx.edited->userType) && managesStaff(ctx);
}

QString shownRole(const QString &type)
{
    // For display only: the returned text can differ from the stored role, so it must not be
    // compared with roleChoices.
    const QString label = UserType::englishToPersian(type);
    if (label == QStringLiteral("سفارشگیر"))
        return QStringLiteral("سفارش\u200cگیر");
    return label;
}

QStringList shownRoles(const QStringList &types)
{
    QStringList out;
    out.reserve(types.size());
    for (const QString &t : types)
        out << shownRole(t);
    return out;
}

// The order of the cases matters: the fixed roles come before the shop's list. A list of one is
// binding, as build imposes it whatever the form holds.
QStringList roleChoices(const UserEditorContext &ctx)
{
    if (ctx.waiterEdition)
        return {QStringLiteral("سفارشگیر")};
    if (!ctx.staffExists || (ctx.edited && PermissionRules::isAdministrator(ctx.edited->userType)))
        return {QStringLiteral("ادمین")};
    if (!managesStaff(ctx) && ctx.edited)
        return {ctx.edited->userType};
    QStringList names;
    if (ctx.roles) {
        for (const QVariantMap &role : *ctx.roles) {
            const QString name = role.value(QStringLiteral("name")).toString();
            // Stored names "A", "", "B", "A" are offered as "A", "B".
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
    }
    if (names.isEmpty())
        names = UserType::getList();
    // A stored type that is no longer offered (a deleted role) stays choosable, so that
    // an edit keeps it unless another one is picked.
    if (ctx.edited && !ctx.edited->userType.isEmpty() && !names.contains(ctx.edited->userType)
        && !names.contains(UserType::englishToPersian(ctx.edited->userType)))
        names.append(ctx.edited->userType);
    return names;
}

QString initialRole(const UserEditorContext &ctx)
{
    const QStringList choices = roleChoices(ctx);
    if (choices.size() == 1)
        return choices.first();
    if (ctx.edited && choices.contains(ctx.edited->userType))
        return ctx.edited->userType;
    // A record may hold the English key while the list offers its Persian label. roleChoices does
    // not append the key in that case, so the label has to be looked up here.
    if (ctx.edited && choices.contains(UserType::englishToPersian(ctx.edited->userType)))
        return UserType::englishToPersian(ctx.edited->userType);
    // value(0) yields an empty text for an empty list, where first() would be invalid.
    return choices.value(0);
}

std::optional<QString> phoneError(const QString &typed)
{
    if (typed.isEmpty())
        return QStringLiteral(" ضروری !");
    if (!StaffPhone::normalize(typed))
        return QStringLiteral("شماره معتبر نیست");
    return std::nullopt;
}

// The first failing check gives the message, so access is judged before any field.
std::optional<QString> saveError(const UserEditorContext &ctx, const UserForm &form)
{
    if (!mayOpen(ctx))
        return QStringLiteral("شما اجازه دسترسی به این بخش را ندارید.");
    if (form.name.trimmed().isEmpty())
        return QStringLiteral(" ضروری !");
    if (const auto e = phoneError(form.phone))
        return e;
    // A password set in this edit or one already on the edited user will do, so an administrator
    // can be edited without typing it again.
    const bool hasPassword = (form.newPassword && !form.newPassword->isEmpty())
        || (ctx.edited && ctx.edited->hasPassword());
    if (PermissionRules::isAdministrator(form.userType) && !hasPassword)
        return QString::fromUtf8(adminPasswordMessage);
    return std::nullopt;
}

User build(const UserEditorContext &ctx, const std::optional<User> &stored, const UserForm &form,
           const DateTime &now, const QString &newId, int iterations)
{
    // Starts from the fullest record at hand: the stored one, else the context's copy, else a
    // blank user.
    User user = stored ? *stored : (ctx.edited ? *ctx.edited : User());
    const bool isNew = !ctx.edited;
    user.name = form.name.trimmed();
    user.userName = form.userName;
    user.email = form.email;
    // "09120000001" is kept as "9120000001". The typed text remains only when it is no valid
    // number, which saveError refuses beforehand.
    user.phone = StaffPhone::normalize(form.phone).value_or(form.phone);
    user.description = form.description;
    user.image = form.image;
    user.score = 10.0;
    user.modifiedDate = now;
    // Only a new user gets an id and a creation date; an edit must keep both, as other records
    // find the user by id.
    if (isNew) {
        user.createDate = now;
        user.userId = newId;
    }
    // Only a manager changes roles, and only to an offered one; others keep theirs.
    const QStringList choices = roleChoices(ctx);
    // Branches run from binding to fallback. One choice is imposed, so the first account becomes
    // "ادمین"; an offered role is taken for a new user or from a manager; a new user with an
    // unknown role gets the first choice. An existing user matching none of these keeps the role.
    if (choices.size() == 1)
        user.userType = choices.first();
    else if ((isNew || mayPickRole(ctx)) && choices.contains(form.userType))
        user.userType = form.userType;
    else if (isNew)
        user.userType = choices.value(0);
    // An empty new password means no change, not a blank password.
    if (form.newPassword && !form.newPassword->isEmpty() && maySetPassword(ctx))
        user.setPassword(*form.newPassword, iterations);
    return user;
}

} // namespace UserEditorRules
