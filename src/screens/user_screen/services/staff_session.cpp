/*
 * Keeps UserProvider's in-memory active user in step with two stored records: the staff users and
 * the shop record, which carries the remembered login. A change to the shop follows one pattern:
 * read the record, alter a copy, put the copy back. The reading helpers give nothing while their
 * box is closed, so callers skip the write or fall back to the user they were handed. The same
 * reads feed the context that UserEditorRules judges before the editor opens.
 */
#include "screens/user_screen/services/staff_session.h"

#include "models/shop.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "constants/utils.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"

namespace StaffSession {

namespace {

std::shared_ptr<Shop> storedShop()
{
    if (!YurnBoxes::isOpen(YurnBoxes::shopDb))
        return nullptr;
    return YurnBoxes::getShopInfo().get(yurn::Key(Shop::storageKey));
}

// Makes no check that the box is open: call it only after storedShop() has returned a record.
void putShop(const Shop &shop)
{
    YurnBoxes::getShopInfo().put(yurn::Key(Shop::storageKey), std::make_shared<Shop>(shop));
}

} // namespace

std::optional<User> storedUser(const QString &userId)
{
    if (userId.isEmpty() || !YurnBoxes::isOpen(YurnBoxes::userDb))
        return std::nullopt;
    const auto user = YurnBoxes::getUsers().get(yurn::Key(userId.toStdString()));
    if (!user)
        return std::nullopt;
    return *user;
}

void refreshRemembered()
{
    UserProvider &provider = AppProviders::user();
    if (!provider.activeUser)
        return;
    // The remembered copy carries no credential, so the full record takes its place.
    if (const auto stored = storedUser(provider.activeUser->userId)) {
        provider.activeUser = *stored;
        return;
    }
    // The waiter edition keeps a user that the user box does not hold.
    if (provider.appType == QStringLiteral("waiter"))
        return;
    provider.activeUser.reset();
    if (auto shop = storedShop(); shop && shop->activeUser) {
        Shop copy(*shop);
        copy.activeUser.reset();
        putShop(copy);
    }
}

void logIn(const User &user, bool remember)
{
    // The passed user counts only when no record has its id.
    const User current = storedUser(user.userId).value_or(user);
    if (auto shop = storedShop()) {
        Shop copy(*shop);
        copy.activeUser = remember ? std::optional<User>(current.withoutCredential()) : std::nullopt;
        putShop(copy);
    }
    // Comes last, so a put that throws leaves the previous active user in place.
    AppProviders::user().setUser(current);
}

void forget(const QString &userId)
{
    if (auto shop = storedShop(); shop && shop->activeUser && shop->activeUser->userId == userId) {
        Shop copy(*shop);
        copy.activeUser.reset();
        putShop(copy);
    }
}

bool openUserEditor(QObject *context, const std::optional<User> &user)
{
    if (!UserTools::userPermission(context, QStringLiteral("/add-user-screen")))
        return false;
    if (!UserEditorRules::mayOpen(editorContext(user))) {
        UserTools::showDenial(context);
        return false;
    }
    return utils::goTo(context, QStringLiteral("/add-user-screen"), user ? QVariant::fromValue(*user) : QVariant());
}

UserEditorContext editorContext(const std::optional<User> &edited)
{
    UserEditorContext ctx;
    const UserProvider &provider = AppProviders::user();
    ctx.waiterEdition = provider.appType == QStringLiteral("waiter");
    ctx.staffExists = YurnBoxes::isOpen(YurnBoxes::userDb) && YurnBoxes::getUsers().isNotEmpty();
    ctx.active = provider.activeUser;
    // A list or tile may hand over an outdated copy, so the rules judge the stored record.
    if (edited)
        ctx.edited = storedUser(edited->userId).value_or(*edited);
    if (auto shop = storedShop())
        ctx.roles = shop->userTypes;
    return ctx;
}

} // namespace StaffSession
