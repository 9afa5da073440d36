#include "services/user_permission.h"

#include "models/shop.h"
#include "models/user.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/permission_rules.h"
#include "services/yurn_boxes.h"

namespace UserTools {

namespace {
DenialPresenter &presenter()
{
    static DenialPresenter p;
    return p;
}
} // namespace

void setDenialPresenter(DenialPresenter p) { presenter() = std::move(p); }

void showDenial(QObject *context)
{
    if (presenter())
        presenter()(context);
}

static PermissionRules::Input currentInput()
{
    PermissionRules::Input input;
    auto shops = YurnBoxes::getShopInfo();
    if (shops.isNotEmpty()) {
        const auto shop = shops.getAt(0);
        if (shop && shop->userTypes) {
            for (const QVariantMap &role : *shop->userTypes)
                input.roles.append(role);
        }
    }
    const auto &active = AppProviders::user().activeUser;
    if (active)
        input.activeUserType = active->userType;
    input.staffExists = YurnBoxes::getUsers().isNotEmpty();
    return input;
}

bool userPermission(QObject *context, const QString &permissionId, bool show)
{
    if (PermissionRules::isAllowed(currentInput(), permissionId))
        return true;
    if (show && presenter())
        presenter()(context);
    return false;
}

bool managesProgram(QObject *context, bool show)
{
    if (PermissionRules::mayManageProgram(currentInput()))
        return true;
    if (show && presenter())
        presenter()(context);
    return false;
}

} // namespace UserTools
