/*
 * Builds a fixed-size side bar with the active user's avatar and name, buttons to other screens
 * and contact links. The user comes from the shared user provider: the avatar reads it at each
 * paint, while the name label is filled once, in the constructor. A navigation button first closes
 * the bar and then asks for its route. showOver() places the bar inside its parent and brings it
 * to the front.
 */
#include "waiter_app/panels/waiter_side_bar_panel.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/editor_page.h"
#include "common/widgets/kit_style.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/lan/staff_names.h"

WaiterAvatarHolder::WaiterAvatarHolder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("avatarHolder"));
    setFixedSize(100, 100);
}

void WaiterAvatarHolder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect().center();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The white disc of radius 50 lies under an orange one of radius 48, which leaves a white ring
    // 2 pixels wide.
    p.drawEllipse(c, 50, 50);
    p.setBrush(QColor(0xED, 0x92, 0x1B));
    p.drawEllipse(c, 48, 48);
    const auto &user = AppProviders::user().activeUser;
    QPixmap picture;
    // A path that is missing, points to no file or cannot be loaded leaves the pixmap null, and
    // the letter below is drawn instead.
    if (user && user->image && QFile::exists(*user->image))
        picture.load(*user->image);
    if (!picture.isNull()) {
        // The picture fills a 96 by 96 square around the centre; clipping it to the inner disc
        // cuts off the corners and keeps the ring visible.
        QPainterPath clip;
        clip.addEllipse(c, 48, 48);
        p.setClipPath(clip);
        p.drawPixmap(QRectF(c.x() - 48, c.y() - 48, 96, 96).toRect(), picture);
        return;
    }
    // The brand mark: the user's first letter, or "V".
    const QString name = user ? StaffNames::shown(*user) : QString();
    // A user shown as "Sara" gives "S"; without a user, or with an empty name, the fallback letter
    // is used.
    const QString letter = !name.isEmpty() ? name.left(1) : QStringLiteral("V");
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(40);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, letter);
}

WaiterSideBarPanel::WaiterSideBarPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("waiterSideBar"));
    setFixedSize(250, 500);
    // The selector names this object, so the background and rounded corners do not spread to the
    // child widgets; the head below does the same.
    setStyleSheet(QStringLiteral("QFrame#waiterSideBar{background:rgba(255,255,255,0.92);border-radius:14px;}"));
    auto *col = new QVBoxLayout(this);
    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("sideBarHead"));
    head->setStyleSheet(QStringLiteral("QWidget#sideBarHead{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #ED921B,stop:1 #F4511E);border-radius:12px;}"));
    auto *hcol = new QVBoxLayout(head);
    auto *top = new QHBoxLayout;
    auto *back = makeBackArrow(nullptr, [this] { close(); });
    back->setObjectName(QStringLiteral("sideBarBack"));
    back->setToolTip(QStringLiteral("بستن"));
    // A painted bell with its name: drawn whatever fonts the system has.
    auto *notices = new QToolButton;
    notices->setObjectName(QStringLiteral("sideBarNotices"));
    notices->setText(QStringLiteral("اعلان‌ها"));
    notices->setIcon(KitStyle::icon(QStringLiteral("notifications"), Qt::white, 20));
    notices->setIconSize(QSize(20, 20));
    notices->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    notices->setToolTip(QStringLiteral("اعلان‌ها"));
    notices->setCursor(Qt::PointingHandCursor);
    notices->setStyleSheet(QStringLiteral("QToolButton{color:white;font-weight:bold;border:1px solid rgba(255,255,255,120);"
                                          "border-radius:14px;padding:3px 10px;}"
                                          "QToolButton:hover{background:rgba(0,0,0,60);}"
                                          "QToolButton:focus{border:2px solid white;}"));
    // close() only hides the bar, and goTo() still uses it afterwards as its starting widget. The
    // bar must therefore not be set to delete itself on close; this holds for the other buttons
    // too.
    connect(notices, &QToolButton::clicked, this, [this] {
        close();
        utils::goTo(this, QStringLiteral("/notification-screen"));
    });
    top->addWidget(back);
    top->addStretch();
    top->addWidget(notices);
    hcol->addLayout(top);
    hcol->addWidget(new WaiterAvatarHolder, 0, Qt::AlignHCenter);
    const auto &user = AppProviders::user().activeUser;
    // Named as the till names the waiter.
    const QString shown = user ? StaffNames::shown(*user) : QString();
    auto *name = new QLabel(!shown.isEmpty() ? shown : QStringLiteral("کاربر نامشخص"));
    name->setObjectName(QStringLiteral("sideBarUser"));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    hcol->addWidget(name);
    col->addWidget(head);

    auto *userButton = new QPushButton(QStringLiteral("کاربر"));
    userButton->setObjectName(QStringLiteral("sideBarUserButton"));
    connect(userButton, &QPushButton::clicked, this, [this] {
        // Read at the click, so a user changed since the bar was built is the one passed on. Only
        // a user of type "waiter" goes along as a copy; otherwise the screen is opened with an
        // empty argument.
        const auto &active = AppProviders::user().activeUser;
        QVariant argument;
        if (active && active->userType == QLatin1String("waiter"))
            argument = QVariant::fromValue(*active);
        close();
        utils::goTo(this, QStringLiteral("/add-user-screen"), argument);
    });
    auto *settings = new QPushButton(QStringLiteral("تنظیمات"));
    settings->setObjectName(QStringLiteral("sideBarSettings"));
    connect(settings, &QPushButton::clicked, this, [this] {
        close();
        utils::goTo(this, QStringLiteral("/waiter-app-setting-screen"));
    });
    col->addWidget(userButton);
    col->addWidget(settings);
    col->addStretch();
    col->addWidget(new QLabel(QStringLiteral("ارتباط با ما")), 0, Qt::AlignHCenter);
    auto *contact = new QHBoxLayout;
    const QList<QPair<QString, QString>> links = {
        {QStringLiteral("وب"), QStringLiteral("https://vemko.ir")},
        {QStringLiteral("اینستاگرام"), QStringLiteral("https://instagram.com/vemko.ir")},
        {QStringLiteral("تلگرام"), QStringLiteral("https://t.me/vemko_ir")},
    };
    for (const auto &[label, url] : links) {
        auto *b = new QPushButton(label);
        // url is captured by value because the list of links ends with the constructor, long
        // before a click.
        connect(b, &QPushButton::clicked, this, [this, url] { utils::urlLauncher(this, url); });
        contact->addWidget(b);
    }
    col->addLayout(contact);
}

// Placed 8 pixels from the top and from the side where reading starts. In a right-to-left parent
// 1000 wide, x is 1000 - 250 - 8 = 742; left to right it is 8. The position is worked out at each
// call and does not follow a later resize; without a parent the bar stays where it is.
void WaiterSideBarPanel::showOver()
{
    if (QWidget *p = parentWidget())
        move(p->layoutDirection() == Qt::RightToLeft ? p->width() - width() - 8 : 8, 8);
    // Raised above its siblings, since widgets added to the parent later would otherwise cover it.
    raise();
    show();
    setFocus();
}
