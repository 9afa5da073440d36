/*
 * Builds the home screen's drawer: a gradient header with the shop's name, picture and notice
 * bell, a column of entry buttons, and a contact row when links are configured. The widgets are
 * made once in the constructor; what changes later passes through refresh, which runs at the end
 * of construction and again whenever the user provider reports a change. It reads the shop name,
 * has the avatar reload its logo and sets the notice marks on the bell and on the notices entry.
 * Entries that lead to a screen hide the drawer first and then navigate.
 */
#include "screens/side_bar/side_bar_panel.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/app_icon.h"
#include "common/widgets/bar_button.h"
#include "common/widgets/card_button.h"
#include "common/widgets/kit_style.h"
#include "constants/global_task.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/home_screen/widgets/gradient_panel.h"
#include "services/backend_services.h"
#include "services/yurn_boxes.h"

namespace {

// The open check comes first and short-circuits, so the notices are not read from a closed box.
bool newNotices()
{
    return YurnBoxes::isOpen(YurnBoxes::noticeDb) && NoticeTools::checkNewNotifications(YurnBoxes::getNotice());
}

// A small red dot laid over the corner of its parent.
QWidget *redDot(QWidget *parent)
{
    auto *dot = new QWidget(parent);
    dot->setObjectName(QStringLiteral("noticeDot"));
    // A radius of 5 on a 10 pixel square makes a full circle.
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: #F44336; border-radius: 5px;"));
    dot->move(0, 0);
    return dot;
}

} // namespace

AvatarHolder::AvatarHolder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("avatarHolder"));
    setFixedSize(sizeHint());
    refresh();
}

// The old picture is dropped first, so a logo that was removed, is missing on disk or does not
// load leaves a null pixmap, and paintEvent falls back to the brand picture.
void AvatarHolder::refresh()
{
    m_logo = QPixmap();
    const auto &logo = AppProviders::user().logoImage;
    if (logo && !logo->isEmpty() && QFile::exists(*logo))
        m_logo.load(*logo);
    update();
}

void AvatarHolder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the 104 pixel widget the ring is 102 wide and the picture circle inside it 94, which
    // leaves a 4 pixel translucent white border.
    const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(ring);
    const QRectF inner = ring.adjusted(4, 4, -4, -4);
    QPainterPath clip;
    clip.addEllipse(inner);
    // Set after the ring is drawn, so what follows is cut to the inner circle while the border
    // stays whole.
    p.setClipPath(clip);
    if (!m_logo.isNull()) {
        // Expanding fills the circle without distorting the logo: a 200x100 picture becomes
        // 188x94, and the offset below shifts it left by (188 - 94) / 2 = 47, so both sides lose
        // the same amount.
        const QPixmap scaled = m_logo.scaled(inner.size().toSize(), Qt::KeepAspectRatioByExpanding,
                                             Qt::SmoothTransformation);
        p.drawPixmap(inner.topLeft() - QPointF((scaled.width() - inner.width()) / 2,
                                               (scaled.height() - inner.height()) / 2),
                     scaled);
        return;
    }
    p.fillRect(inner, KitStyle::accent());
    // The brand picture is fitted whole instead of cropped, within 70% of the circle: 94 * 0.7 =
    // 65.8, rounded to 66 pixels. If the asset cannot be loaded, a bold letter is drawn.
    const QPixmap brand = CardButton::assetPixmap(QStringLiteral("icons"), QStringLiteral("vemko-white.png"));
    if (!brand.isNull()) {
        const QPixmap scaled = brand.scaled((inner.size() * 0.7).toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(inner.center() - QPointF(scaled.width() / 2.0, scaled.height() / 2.0), scaled);
    } else {
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(22);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(inner, Qt::AlignCenter, QStringLiteral("V"));
    }
}

SideBarPanel::SideBarPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sideBarPanel"));
    setFixedWidth(barWidth);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the panel's own rounded background, painted in paintEvent, show behind the rows.
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);

    // The header on the brand gradient.
    auto *header = new GradientPanel(14);
    header->setObjectName(QStringLiteral("sideBarHeader"));
    auto *headerColumn = new QVBoxLayout(header);
    auto *headerRow = new QHBoxLayout;
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("sideBarBack"));
    back->setIcon(KitStyle::icon(QStringLiteral("arrow_forward"), Qt::white, 22));
    back->setAutoRaise(true);
    // The drawer is hidden, not destroyed, so it keeps its widgets and can be shown again.
    connect(back, &QToolButton::clicked, this, &QWidget::hide);
    headerRow->addWidget(back);
    headerRow->addStretch();
    auto *bell = new QToolButton;
    bell->setObjectName(QStringLiteral("sideBarBell"));
    bell->setIcon(KitStyle::icon(QStringLiteral("info"), Qt::white, 22));
    bell->setAutoRaise(true);
    bell->setToolTip(QStringLiteral("اطلاعیه‌ها"));
    connect(bell, &QToolButton::clicked, this, &SideBarPanel::openNotices);
    // A child of the bell, so it moves with it; refresh decides whether it is visible.
    m_bellDot = redDot(bell);
    headerRow->addWidget(bell);
    headerColumn->addLayout(headerRow);
    m_shopName = new QLabel;
    m_shopName->setObjectName(QStringLiteral("sideBarShopName"));
    m_shopName->setAlignment(Qt::AlignCenter);
    m_shopName->setStyleSheet(QStringLiteral("color: white;"));
    QFont nf = m_shopName->font();
    nf.setBold(true);
    nf.setPointSizeF(nf.pointSizeF() * 1.2);
    m_shopName->setFont(nf);
    headerColumn->addWidget(m_shopName);
    m_avatar = new AvatarHolder;
    headerColumn->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addWidget(header);

    // Read once here. The click actions outlive the constructor, so they capture copies of the
    // links and not references.
    const BackendConfig links = BackendConfig::current();
    struct EntryDef {
        QString label;
        QString icon;
        std::function<void()> action;
    };
    // Positions matter: the index becomes part of the object name, refresh sets its badge on entry
    // 3, and the loop below checks entry 5 for a missing link. Reordering means changing those
    // numbers too.
    const QList<EntryDef> entries = {
        {QStringLiteral("پشتیبان‌گیری و اشتراک‌گذاری"), QStringLiteral("share"),
         [this] { openGuarded(QStringLiteral("backup-screen")); }},
        {QStringLiteral("جزئیات فروشگاه"), QStringLiteral("info"),
         [this] { openGuarded(QStringLiteral("/ShopInfoScreen")); }},
        {QStringLiteral("کاربران"), QStringLiteral("person"),
         [this] { openGuarded(QStringLiteral("/user-list-screen")); }},
        {QStringLiteral("اطلاعیه‌ها"), QStringLiteral("warning"), [this] { openNotices(); }},
        {QStringLiteral("تنظیمات"), QStringLiteral("settings"), [this] { openGuarded(QStringLiteral("/SettingScreen")); }},
        {QStringLiteral("برنامه‌های دیگر ما"), QStringLiteral("star"),
         [this, links] { utils::urlLauncher(this, links.otherApps); }},
    };
    for (int i = 0; i < entries.size(); ++i) {
        auto *button = new BarButton(entries[i].label, entries[i].icon, entries[i].action);
        button->setObjectName(QStringLiteral("sideBarEntry%1").arg(i));
        // Without a link the button is hidden but still appended, so entry(5) stays valid.
        if (i == 5 && links.otherApps.isEmpty())
            button->hide();
        m_entries.append(button);
        column->addWidget(button);
    }

    // The contact box.
    const QList<QPair<QString, QString>> contacts = {
        {QStringLiteral("info"), links.webSite}, {QStringLiteral("image"), links.instagram},
        {QStringLiteral("share"), links.telegram}};
    bool anyContact = false;
    for (const auto &c : contacts)
        anyContact = anyContact || !c.second.isEmpty();
    // The title and row are left out altogether when no address is set; otherwise the loop skips
    // the empty ones.
    if (anyContact) {
        auto *contactTitle = new QLabel(QStringLiteral("تماس با ما"));
        contactTitle->setAlignment(Qt::AlignCenter);
        column->addWidget(contactTitle);
        auto *row = new QHBoxLayout;
        row->addStretch();
        for (const auto &[icon, address] : contacts) {
            if (address.isEmpty())
                continue;
            ActionButtonOptions o;
            o.icon = icon;
            o.height = 36;
            o.width = 36;
            // The init-capture gives the lambda its own copy of the address, which is needed
            // because the loop's reference is gone by the time of a click.
            row->addWidget(new ActionButton([this, address = address] { utils::urlLauncher(this, address); }, o));
        }
        row->addStretch();
        column->addLayout(row);
    }
    // Takes up the spare height, keeping the rows together at the top.
    column->addStretch();
    // With this as the receiver, Qt drops the connection when the panel is destroyed.
    connect(&AppProviders::user(), &UserProvider::changed, this, &SideBarPanel::refresh);
    // Has to come last: it uses the name label, avatar, bell dot and entries created above.
    refresh();
}

void SideBarPanel::refresh()
{
    const UserProvider &u = AppProviders::user();
    // The name gets 250 - 50 = 200 pixels; a longer one is cut at its right end with an ellipsis.
    m_shopName->setText(m_shopName->fontMetrics().elidedText(u.shopName, Qt::ElideRight, barWidth - 50));
    m_avatar->refresh();
    m_noticeDot = newNotices();
    m_bellDot->setVisible(m_noticeDot);
    // value(3) gives nullptr if the list is shorter, so the badge step is then skipped.
    if (BarButton *notices = m_entries.value(3))
        notices->setBadge(m_noticeDot);
}

void SideBarPanel::openGuarded(const QString &route)
{
    hide();
    utils::goTo(this, route);
}

// Shared by the bell and the notices entry. Without a navigator the drawer still closes and
// nothing is pushed.
void SideBarPanel::openNotices()
{
    hide();
    if (Navigator *nav = GlobalTask::navigator())
        nav->pushNamed(QStringLiteral("/notification-screen"), QVariant(), {});
}

void SideBarPanel::paintEvent(QPaintEvent *)
{
    // An opaque panel with its inner corners rounded: nothing of the page under it
    // shows through and competes with its rows.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    // Pushes one side 20 pixels past the widget, where its two rounded corners are clipped away.
    // Left to right, the shape runs from -20 to 250 and the right corners show round; right to
    // left it runs from 0 to 270 and the left ones do.
    path.addRoundedRect(r.adjusted(layoutDirection() == Qt::RightToLeft ? 0 : -20, 0,
                                   layoutDirection() == Qt::RightToLeft ? 20 : 0, 0),
                        20, 20);
    p.fillPath(path, QColor(250, 250, 250));
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.drawPath(path);
}
