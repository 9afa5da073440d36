/*
 * Shows the logged-in user, or a note that there is none, and offers the ways on from there: log
 * out, log in, add an administrator or change the program type. The free functions build the
 * content and buttons from the user state and the user box before the dialog object exists, so the
 * buttons start without an action. The constructor then finds them by object name and attaches the
 * handlers. A handler that leads to another screen closes the dialog first and then asks for the
 * route.
 */
#include "screens/user_screen/active_user_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "constants/utils.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/customer_screen/widgets/avatar.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/user_screen/services/staff_tools.h"
#include "screens/user_screen/services/user_editor_rules.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"

namespace {

QWidget *infoRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    auto *l = new QLabel(label);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    layout->addWidget(l);
    layout->addStretch();
    auto *v = new QLabel(value);
    v->setObjectName(QStringLiteral("value"));
    layout->addWidget(v);
    return row;
}

// Opens the route with no page left beneath it to go back to. Without a navigator instance it does
// nothing.
void replaceStack(const QString &route)
{
    if (RouteNavigator *nav = RouteNavigator::instance())
        nav->openAndRemoveAll(route);
}

// The rows are a snapshot of the user state at construction; nothing here updates them while the
// dialog is open.
QWidget *buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    const auto &active = AppProviders::user().activeUser;
    if (active) {
        auto *picture = new Avatar(active->image, 100);
        picture->setObjectName(QStringLiteral("activeUserPicture"));
        column->addWidget(picture, 0, Qt::AlignHCenter);
        column->addWidget(infoRow(QStringLiteral("نام"), active->name));
        column->addWidget(infoRow(QStringLiteral("سمت"), UserEditorRules::shownRole(active->userType)));
        column->addWidget(infoRow(QStringLiteral("شماره تماس"), utils::toPersianDigits(StaffPhone::display(active->phone))));
    } else {
        auto *none = new QLabel(QStringLiteral("حساب کاربری یافت نشد"));
        none->setObjectName(QStringLiteral("noActiveUser"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    return content;
}

// The empty action is filled in by the constructor, which finds the button by its object name.
// Renaming it here alone would leave a button that does nothing.
QWidget *changeButton()
{
    ActionButtonOptions o;
    o.label = QStringLiteral("تغییر برنامه");
    o.icon = QStringLiteral("settings");
    auto *b = new ActionButton({}, o);
    b->setObjectName(QStringLiteral("changeAppType"));
    return b;
}

// With an active user the result is the log-out button alone. Otherwise it ends with the
// add-administrator button, preceded by the log-in button when the user box holds somebody.
QList<QWidget *> actionButtons()
{
    ActionButtonOptions o;
    o.height = 36;
    if (AppProviders::user().activeUser) {
        o.label = QStringLiteral("خروج کاربر");
        o.icon = QStringLiteral("arrow_back");
        o.bgColor = QColor(0xF4, 0x43, 0x36);
        auto *b = new ActionButton({}, o);
        b->setObjectName(QStringLiteral("logOut"));
        return {b};
    }
    QList<QWidget *> buttons;
    // The open test comes first, so the users are not asked for while their box is closed; then
    // just the add-administrator button is offered.
    if (YurnBoxes::isOpen(YurnBoxes::userDb) && !YurnBoxes::getUsers().isEmpty()) {
        // Staff exist but nobody is logged in (the first administrator was just made,
        // or the active user was deleted): the way to the login screen.
        o.label = QStringLiteral("ورود کاربر");
        o.icon = QStringLiteral("person");
        auto *login = new ActionButton({}, o);
        login->setObjectName(QStringLiteral("logIn"));
        buttons << login;
    }
    o.label = QStringLiteral("افزودن اکانت ادمین");
    o.icon = QStringLiteral("add");
    auto *b = new ActionButton({}, o);
    b->setObjectName(QStringLiteral("addAdmin"));
    buttons << b;
    return buttons;
}

CustomDialogOptions panelOptions()
{
    CustomDialogOptions o;
    o.actions = actionButtons();
    o.leading = changeButton();
    return o;
}

} // namespace

// Which buttons exist depends on the user state, so a lookup may come back null and is then
// skipped: with an active user, "logOut" is found but "logIn" and "addAdmin" are not.
ActiveUserPanel::ActiveUserPanel(QWidget *parent)
    : CustomDialog(QStringLiteral("کاربر حاضر"), buildContent(), panelOptions(), parent)
{
    setObjectName(QStringLiteral("activeUserPanel"));
    if (auto *b = findChild<ActionButton *>(QStringLiteral("changeAppType")))
        b->setOnPress([this] { askChangeAppType(); });
    if (auto *b = findChild<ActionButton *>(QStringLiteral("logOut")))
        b->setOnPress([this] { logOut(); });
    if (auto *b = findChild<ActionButton *>(QStringLiteral("logIn")))
        b->setOnPress([this] {
            closeWith(QVariant());
            replaceStack(QStringLiteral("/choose-user-screen"));
        });
    if (auto *b = findChild<ActionButton *>(QStringLiteral("addAdmin")))
        b->setOnPress([this] {
            closeWith(QVariant());
            utils::goTo(this, QStringLiteral("/add-user-screen"));
        });
}

// Clears the user state and the shop record. Both are needed: the start-up code takes a remembered
// user from that record when the state has none, so clearing the state alone would not last past
// the next start.
void ActiveUserPanel::logOut()
{
    AppProviders::user().setUser(std::nullopt);
    // The record is written back just when it did name an active user; if none can be loaded, the
    // log-out still goes on.
    if (auto shop = ShopRecord::load(); shop && shop->activeUser) {
        shop->activeUser.reset();
        ShopRecord::store(*shop);
    }
    closeWith(QVariant());
    replaceStack(QStringLiteral("/choose-user-screen"));
}

void ActiveUserPanel::askChangeAppType()
{
    // One question at a time: the pointer turns null by itself once the alert is deleted.
    if (m_changeAlert)
        return;
    // Switching the edition is the owner's decision.
    if (!UserTools::managesProgram(this))
        return;
    // The alert is made a child of the panel's parent when there is one, so it can outlive the
    // panel; the guarded pointer lets its callback notice that.
    QPointer<ActiveUserPanel> self(this);
    auto *alert = new CustomAlert(
        QString::fromUtf8(changeQuestion),
        [self] {
            if (!self)
                return;
            // The alert closes before the panel, and the route change comes last because it needs
            // neither of them.
            if (self->m_changeAlert)
                self->m_changeAlert->closeWith(true);
            self->closeWith(QVariant());
            replaceStack(QStringLiteral("/app-type-screen"));
        },
        {}, nullptr, parentWidget() ? parentWidget() : this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_changeAlert = alert;
    alert->open();
}
