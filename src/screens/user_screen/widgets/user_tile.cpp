#include "screens/user_screen/widgets/user_tile.h"

#include "screens/user_screen/services/staff_tools.h"
#include "screens/user_screen/services/user_editor_rules.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/customer_screen/services/customer_tools.h"
#include "screens/customer_screen/widgets/avatar.h"

UserTile::UserTile(const User &user, bool selected, QWidget *parent) : QFrame(parent), m_user(user), m_selected(selected)
{
    setObjectName(QStringLiteral("userTile"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMaximumWidth(400);
    setMinimumWidth(280);
    setStyleSheet(QStringLiteral("#userTile{background:white;border:2px solid %1;border-radius:%2px;}"
                                 "#userTile:focus{border-color:#ED921B;}")
                      .arg(selected ? QStringLiteral("#009688") : QStringLiteral("#BDBDBD"))
                      .arg(selected ? 30 : 20));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(new Avatar(user.image, 70));
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(user.name);
    name->setObjectName(QStringLiteral("userName"));
    QFont f = name->font();
    f.setBold(true);
    name->setFont(f);
    texts->addWidget(name);
    auto *type = new QLabel(UserEditorRules::shownRole(user.userType));
    type->setObjectName(QStringLiteral("userType"));
    type->setStyleSheet(QStringLiteral("color:#757575;"));
    texts->addWidget(type);
    row->addLayout(texts, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(CustomerTools::dateWords(user.createDate)));
    side->addWidget(new QLabel(utils::showPhones({StaffPhone::display(user.phone)})));
    row->addLayout(side);
    const auto &active = AppProviders::user().activeUser;
    if (active && active->userId == user.userId) {
        auto *mark = new QFrame;
        mark->setObjectName(QStringLiteral("activeMark"));
        mark->setFixedSize(6, 40);
        mark->setStyleSheet(QStringLiteral("background:#009688;border-radius:3px;"));
        row->addWidget(mark);
    }
}

void UserTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        emit tapped();
}

void UserTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    QFrame::keyPressEvent(event);
}
