/*
 * Shows the staff users as tiles that can be searched, sorted and turned around. Search, sort, box
 * changes and the shared invert setting all end in rebuild(), which reads the box afresh, passes
 * the users through UserTools::filterList and fills the flow layout again. The screen keeps only
 * the search text and the sort label, not the users. Adding and editing go through StaffSession,
 * which decides whether the editor opens.
 */
#include "screens/user_screen/user_list_screen.h"

#include <algorithm>
#include <QLabel>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_search_bar.h"
#include "common/widgets/flow_layout.h"
#include "constants/utils.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/home_screen/widgets/layout_tools.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "screens/user_screen/services/staff_session.h"
#include "screens/user_screen/services/staff_tools.h"
#include "screens/user_screen/widgets/user_tile.h"
#include "services/user_permission.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "services/yurn_boxes.h"

UserListScreen::UserListScreen(QWidget *parent) : QWidget(parent), m_watcher(new BoxWatcher(this))
{
    setObjectName(QStringLiteral("userListScreen"));
    ActionButtonOptions bo;
    bo.label = QStringLiteral("مدیریت نقش‌ها");
    bo.icon = QStringLiteral("settings");
    bo.height = 34;
    auto *roles = new ActionButton(
        [this] {
            // Asked at each tap, not when the screen is built, so a changed login or role counts
            // at once.
            if (UserEditorRules::mayOpenRoleEditor(StaffSession::editorContext(std::nullopt)))
                utils::goTo(this, QStringLiteral("/user-types-screen"));
            else
                UserTools::showDenial(this);
        },
        bo);
    roles->setObjectName(QStringLiteral("openRoles"));
    auto *frame = new ScreenFrame(QStringLiteral("کاربران"), {roles}, this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    CustomSearchBarOptions so;
    so.hint = QStringLiteral("جست و جو کاربر");
    so.sortList = UserTools::userSortLabels();
    // The bar starts with the same label that the first rebuild sorts by.
    so.selectedSort = m_sort;
    so.onChange = [this](const QString &t) { setSearch(t); };
    so.onSort = [this](const QString &s) { setSort(s); };
    m_search = new CustomSearchBar(so);
    m_search->setObjectName(QStringLiteral("userSearch"));
    // Narrow windows squeeze the bar instead of scrolling sideways.
    m_search->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_search);
    auto *wrap = new QWidget;
    m_flow = new FlowLayout(10, 10, wrap);
    column->addWidget(wrap);
    frame->setBody(body);

    CustomFloatActionButtonOptions fo;
    fo.label = QStringLiteral("افزودن کاربر");
    // A direct child of the screen and in no layout, so that it floats over the list; resizeEvent
    // places it.
    auto *fab = new CustomFloatActionButton([this] { StaffSession::openUserEditor(this, std::nullopt); }, fo, this);
    fab->setObjectName(QStringLiteral("addUser"));
    m_fab = fab;

    // getUsers() is reached only with the box open. rebuild() makes the same check and shows the
    // empty message while it is closed.
    if (YurnBoxes::isOpen(YurnBoxes::userDb))
        m_watcher->watch(YurnBoxes::getUsers());
    connect(m_watcher, &BoxWatcher::changed, this, &UserListScreen::rebuild);
    // The invert box of any sort menu turns this list around too.
    connect(&AppProviders::value(), &ValueProvider::changed, this, &UserListScreen::rebuild);
    // Needs m_flow and m_search to exist, so it comes last.
    rebuild();
}

QList<UserTile *> UserListScreen::tiles() const
{
    QList<UserTile *> out;
    // The cast passes over the "noUsers" label, which shares the layout with the tiles.
    for (int i = 0; i < m_flow->count(); ++i)
        if (auto *t = qobject_cast<UserTile *>(m_flow->itemAt(i)->widget()))
            out.append(t);
    return out;
}

void UserListScreen::setSearch(const QString &text)
{
    m_text = text;
    rebuild();
}

void UserListScreen::setSort(const QString &label)
{
    m_sort = label;
    // Keeps the bar's menu in step when the sort is set from code.
    m_search->setSelectedSort(label);
    rebuild();
}

void UserListScreen::rebuild()
{
    // Without this, each rebuild would add the tiles to those already there.
    LayoutTools::clearLayout(m_flow);
    QList<User> all;
    if (YurnBoxes::isOpen(YurnBoxes::userDb))
        for (const auto &u : YurnBoxes::getUsers().values())
            if (u)
                all.append(*u);
    QList<User> shown = UserTools::filterList(all, m_text, m_sort);
    // Reversed after sorting, so "newest first" becomes "oldest first", and users with equal keys
    // swap places too.
    if (AppProviders::value().invertSort())
        std::reverse(shown.begin(), shown.end());
    if (shown.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("کاربری یافت نشد!"));
        none->setObjectName(QStringLiteral("noUsers"));
        m_flow->addWidget(none);
        // An empty result gets the same message whether no users exist or the search matched none.
        return;
    }
    for (const User &u : shown) {
        auto *tile = new UserTile(u, false);
        // Captures the user by value, since the list is gone by the time of a tap.
        connect(tile, &UserTile::tapped, this, [this, u] { StaffSession::openUserEditor(this, u); });
        m_flow->addWidget(tile);
    }
}

void UserListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = m_fab->sizeHint();
    // Sits 24 pixels from the bottom and the trailing side: at a width of 800 a button 150 wide
    // starts at 626, or at 24 in a right-to-left layout.
    const int x = layoutDirection() == Qt::RightToLeft ? 24 : width() - size.width() - 24;
    m_fab->setGeometry(x, height() - size.height() - 24, size.width(), size.height());
    // Keeps the button above the frame, which covers the same area.
    m_fab->raise();
}
