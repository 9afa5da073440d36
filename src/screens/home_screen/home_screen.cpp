/*
 * Builds the first screen: an app bar, a scrolling column with the date, notices, notes and
 * section cards, and, at desktop width, a panel beside it that holds the chosen section. A tapped
 * card sets m_selected; rebuildPanel() then shows the section in place, while a narrower window
 * goes to its route. rebuildPanel() also runs on each show and when the width crosses the desktop
 * limit, and checks the permission again whenever the panel is to be seen. The side bar and its
 * scrim lie outside the layouts and are placed by hand. The constructor creates the widgets before
 * the first refresh calls that use them.
 */
#include "screens/home_screen/home_screen.h"

#include <algorithm>

#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "common/widgets/action_button.h"
#include "common/widgets/app_icon.h"
#include "common/widgets/card_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/kit_style.h"
#include "common/widgets/small_card_button.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "navigator.h"
#include "router.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/home_screen/home_sections.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/home_screen/widgets/gradient_panel.h"
#include "screens/note_list_screen/note_carousel_slider.h"
#include "screens/side_bar/notification_screen/notice_carousel.h"
#include "screens/side_bar/side_bar_panel.h"
#include "screens/user_screen/active_user_panel.h"
#include "services/backend_services.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"

namespace {

// The white rounded ground of the section shown beside the cards, painted by itself:
// a style sheet here would be the style sheet of every screen the panel shows, and each
// of them would be styled again when it is put in and drawn through it.
class SectionPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The corners outside the rounded rectangle are left unpainted, so the screen's own ground
    // shows there.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

const QString kNoAccess = QStringLiteral("شما اجازه دسترسی به این بخش را ندارید");

// The frosted layer over a section the active user may not open.
class NoAccessNotice : public QWidget {
public:
    // The stretches above and below keep the icon and the text in the middle at any height of the
    // panel.
    explicit NoAccessNotice(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("noAccessNotice"));
        auto *column = new QVBoxLayout(this);
        column->addStretch();
        column->addWidget(new AppIcon(QStringLiteral("warning"), QColor(0xF4, 0x43, 0x36), 64), 0, Qt::AlignHCenter);
        auto *text = new QLabel(kNoAccess);
        text->setObjectName(QStringLiteral("noAccessText"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        QFont f = text->font();
        f.setPointSizeF(f.pointSizeF() * 1.3);
        f.setBold(true);
        text->setFont(f);
        column->addWidget(text);
        column->addStretch();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // An alpha of 150 out of 255 covers about 59 percent, so what lies beneath still shows
        // faintly.
        p.fillRect(rect(), QColor(255, 255, 255, 150));
    }
};

UserProvider &user() { return AppProviders::user(); }

} // namespace

HomeScreen::HomeScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeScreen"));
    setAutoFillBackground(true);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The app bar: the side-bar button, the brand text and the user button.
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("homeAppBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 6, 12, 6);
    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("sideBarButton"));
    menu->setText(QStringLiteral("\u2630"));
    QFont mf = menu->font();
    mf.setFamily(QStringLiteral("DejaVu Sans"));
    mf.setPointSizeF(mf.pointSizeF() * 1.8);
    menu->setFont(mf);
    menu->setStyleSheet(QStringLiteral("color: #424242;"));
    menu->setAutoRaise(true);
    connect(menu, &QToolButton::clicked, this, &HomeScreen::openSideBar);
    barRow->addWidget(menu);
    auto *brand = new QLabel(QStringLiteral("VEMKO RUDU "));
    brand->setObjectName(QStringLiteral("brandTitle"));
    QFont bf = brand->font();
    bf.setPointSizeF(bf.pointSizeF() * 1.5);
    bf.setBold(true);
    bf.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    brand->setFont(bf);
    brand->setStyleSheet(QStringLiteral("color: #ED921B;"));
    barRow->addWidget(brand);
    barRow->addStretch();
    ActionButtonOptions userOptions;
    userOptions.label = QStringLiteral("کاربر");
    userOptions.icon = QStringLiteral("person");
    userOptions.height = 34;
    auto *userButton = new ActionButton([this] { openActiveUserPanel(); }, userOptions);
    userButton->setObjectName(QStringLiteral("activeUserButton"));
    // Keeps the button from shrinking to a very short user name.
    userButton->setMinimumWidth(96);
    m_userButton = userButton;
    // Needs m_userButton, which is set just before; the label is then right from the start.
    refreshUserButton();
    barRow->addWidget(userButton);
    root->addWidget(bar);

    // The body: the cards' column and, on a wide window, the section panel.
    auto *body = new QHBoxLayout;
    body->setContentsMargins(12, 0, 12, 12);
    body->setSpacing(12);
    root->addLayout(body, 1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("homeCardsScroll"));
    // The column follows the width of the view, so the cards grow and shrink with the window and
    // no sideways scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_leftPart = scroll;
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(10);

    auto *banner = new GradientPanel(12);
    banner->setObjectName(QStringLiteral("dateBanner"));
    banner->setFixedHeight(44);
    auto *bannerRow = new QHBoxLayout(banner);
    m_dateLabel = new QLabel;
    m_dateLabel->setObjectName(QStringLiteral("todayLabel"));
    m_dateLabel->setStyleSheet(QStringLiteral("color: white;"));
    QFont df = m_dateLabel->font();
    df.setBold(true);
    df.setPointSizeF(df.pointSizeF() * 1.1);
    m_dateLabel->setFont(df);
    bannerRow->addWidget(m_dateLabel, 0, Qt::AlignCenter);
    columnLayout->addWidget(banner);

    m_notices = new NoticeCarousel(600);
    columnLayout->addWidget(m_notices);
    m_notes = new NoteCarouselSlider([this] { update(); }, 600);
    columnLayout->addWidget(m_notes);
    columnLayout->addWidget(buildCards());
    columnLayout->addStretch();
    scroll->setWidget(column);
    // The cards take 2 parts and the panel 3: of 1000 free pixels, about 400 and 600. While the
    // panel is hidden the layout gives the cards the whole width.
    body->addWidget(scroll, 2);

    m_panel = new SectionPanel;
    m_panel->setObjectName(QStringLiteral("sectionPanel"));
    m_panelStack = new QStackedLayout(m_panel);
    // All pages of the stack stay visible at once, so the translucent notice can lie over the
    // section's page. The price is that a page which must not be seen has to be hidden explicitly,
    // as rebuildPanel() does with the notice.
    m_panelStack->setStackingMode(QStackedLayout::StackAll);
    m_noAccess = new NoAccessNotice;
    m_panelStack->addWidget(m_noAccess);
    body->addWidget(m_panel, 3);

    // The side bar lies over a dimmed screen; a click on the dimmed part closes it.
    m_scrim = new QWidget(this);
    m_scrim->setObjectName(QStringLiteral("sideBarScrim"));
    m_scrim->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 70);"));
    m_scrim->setAttribute(Qt::WA_StyledBackground, true);
    m_scrim->installEventFilter(this);
    m_scrim->hide();
    m_sideBar = new SideBarPanel(this);
    // Lets eventFilter() learn of the bar being hidden, whoever hides it.
    m_sideBar->installEventFilter(this);
    m_sideBar->hide();

    m_noticeWatcher = new BoxWatcher(this);
    // The box is fetched only when it is open; refreshNotices() keeps to the same condition.
    if (YurnBoxes::isOpen(YurnBoxes::noticeDb))
        m_noticeWatcher->watch(YurnBoxes::getNotice());
    connect(m_noticeWatcher, &BoxWatcher::changed, this, &HomeScreen::refreshNotices);

    m_dayTimer = new QTimer(this);
    // Each refreshDate() starts the timer again with a newly counted wait, so it must not repeat
    // by itself.
    m_dayTimer->setSingleShot(true);
    connect(m_dayTimer, &QTimer::timeout, this, &HomeScreen::refreshDate);
    refreshDate();
    // Touches the notices and the side bar, so both have to exist by now.
    refreshNotices();
    rebuildPanel();

    // From now on closing the window asks first, for the rest of the run.
    if (MainWindow *window = MainWindow::instance())
        window->setPreventClose(true);
}

HomeScreen::~HomeScreen() = default;

// Creates the cards and enters each in m_cards under its section's index, the same number
// onTapFunction() gets. The list has one place for each section, and a place stays null when no
// card is made for it.
QWidget *HomeScreen::buildCards()
{
    const auto &sections = HomeSections::all();
    m_cards = QList<QWidget *>(sections.size(), nullptr);
    auto *holder = new QWidget;
    auto *grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);

    // Makes one large card without placing it: the grid cells are given by layoutCards(), which
    // can move the cards again later. The tap handler copies the index, as it outlives this
    // function.
    auto large = [this, &sections](int index, int height) {
        CardButtonOptions o;
        o.width = 160;
        o.height = height;
        auto *card = new CardButton(sections[index].title, sections[index].picture,
                                    [this, index] { onTapFunction(index); }, o);
        card->setObjectName(QStringLiteral("card%1").arg(index));
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        card->setMinimumWidth(120);
        card->setFixedHeight(height);
        m_cards[index] = card;
        return card;
    };
    large(1, 170);
    large(0, 170);
    large(6, 250);
    large(2, 120);
    large(3, 120);
    m_cardGrid = grid;
    // Has to follow the creation of the large cards, since it uses their entries in m_cards
    // without a null check. The wide form is only the start; resizeEvent() changes it when the
    // width asks for it.
    layoutCards(false);

    auto *smallScroll = new QScrollArea;
    smallScroll->setFrameShape(QFrame::NoFrame);
    smallScroll->setWidgetResizable(true);
    smallScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    smallScroll->setFixedHeight(150);
    auto *smallRow = new QWidget;
    auto *smallLayout = new QHBoxLayout(smallRow);
    smallLayout->setContentsMargins(0, 0, 0, 0);
    // Drawn with a kit icon where no picture is shipped.
    const QHash<int, QString> icons = {{7, QStringLiteral("wallet")}, {4, QStringLiteral("receipt")},
                                       {5, QStringLiteral("analytics")}};
    for (int index : HomeSections::smallCards()) {
        // An index without an entry in the icons gives an empty icon name, and the card has the
        // section's picture alone.
        auto *card = new SmallCardButton(sections[index].title, sections[index].picture,
                                         [this, index] { onTapFunction(index); }, nullptr, icons.value(index));
        card->setObjectName(QStringLiteral("card%1").arg(index));
        m_cards[index] = card;
        smallLayout->addWidget(card);
    }
    smallLayout->addStretch();
    smallScroll->setWidget(smallRow);
    m_smallCards = smallScroll;
    // Row 5 lies below both arrangements: the narrow one fills at most rows 0 to 4 with the large
    // cards, the wide one rows 0 to 2. So this row never has to move.
    grid->addWidget(smallScroll, 5, 0, 1, 2);
    return holder;
}

// Arranges the large cards for a narrow or a wide screen. The same card widgets are moved between
// cells, so their tap handlers and their entries in m_cards stay valid.
void HomeScreen::layoutCards(bool narrow)
{
    // The grid itself remembers its present form. Before the first call the property is not valid,
    // so that call goes through even for false; later ones, one for each resize, end here unless
    // the form changes.
    if (m_cardGrid->property("narrow").isValid() && m_cardGrid->property("narrow").toBool() == narrow)
        return;
    m_cardGrid->setProperty("narrow", narrow);
    for (int index : HomeSections::largeCards())
        m_cardGrid->removeWidget(m_cards[index]);
    // Clears the 3 to 2 split of the wide form, which would otherwise stay on the grid in the
    // narrow form.
    m_cardGrid->setColumnStretch(0, 0);
    m_cardGrid->setColumnStretch(1, 0);
    if (narrow) {
        // One card a row, in the order of the wide layout.
        int row = 0;
        for (int index : HomeSections::largeCards()) {
            // The wide form's heights differ from card to card; here they are all made equal, and
            // the wide branch sets its own again.
            m_cards[index]->setFixedHeight(130);
            m_cardGrid->addWidget(m_cards[index], row++, 0, 1, 2);
        }
        return;
    }
    // "سفارشات حاضر" (the widest) and "تاریخچه سفارشات"; then "مشتری‌ها" beside the
    // column of "لیست آیتم‌ها " and "لیست مواد خام ".
    const QList<int> heights = {170, 170, 250, 120, 120};
    const QList<int> order = HomeSections::largeCards();
    // Heights go by position in largeCards(), not by section index: the two lists must keep the
    // same order, and a card added there needs a height here.
    for (int i = 0; i < order.size(); ++i)
        m_cards[order[i]]->setFixedHeight(heights[i]);
    m_cardGrid->addWidget(m_cards[1], 0, 0);
    m_cardGrid->addWidget(m_cards[0], 0, 1);
    // Spans two rows: its height of 250 equals the two cards beside it with the gap between them,
    // 120 + 10 + 120. Changing one of these numbers or the grid's spacing breaks the even lower
    // edge.
    m_cardGrid->addWidget(m_cards[6], 1, 0, 2, 1);
    m_cardGrid->addWidget(m_cards[2], 1, 1);
    m_cardGrid->addWidget(m_cards[3], 2, 1);
    // Of 500 free pixels the first column gets about 300 and the second 200.
    m_cardGrid->setColumnStretch(0, 3);
    m_cardGrid->setColumnStretch(1, 2);
}

// Null for an index out of range as well as for a section without a card.
QWidget *HomeScreen::card(int index) const { return m_cards.value(index); }

// Judged by the width of this screen and not of the monitor, so the answer can change with every
// resize.
bool HomeScreen::isDesktop() const { return utils::screenType(double(width())) == ScreenType::desktop; }

// Asks whether the panel would be seen if this screen were; the answer does not depend on the
// screen being on display at the moment.
bool HomeScreen::isPanelShown() const { return m_panel->isVisibleTo(const_cast<HomeScreen *>(this)); }

void HomeScreen::onTapFunction(int index)
{
    // An index outside the sections is moved to the nearest valid one: -1 becomes 0. The choice is
    // kept in the narrow case too, so that a window widened later shows this section in its panel.
    m_selected = qBound(0, index, int(HomeSections::all().size()) - 1);
    if (isDesktop()) {
        rebuildPanel();
        return;
    }
    utils::goTo(this, HomeSections::at(m_selected).route);
}

// Brings the panel in line with the width, the chosen section and the active user's permission. It
// may be called at any time: a page that still fits is kept with its state, and one is built only
// when the route or the permission has changed.
void HomeScreen::rebuildPanel()
{
    const bool desktop = isDesktop();
    m_panel->setVisible(desktop);
    // A page built earlier stays in the stack while the panel is hidden and is taken up again if
    // it still fits.
    if (!desktop)
        return;
    const HomeSection &section = HomeSections::at(m_selected);
    m_denied = !UserTools::userPermission(this, section.route, false);
    // A section the role may not open is never built: nothing it would read from the store
    // is drawn under the notice, which covers an empty page instead.
    const QString shownRoute = m_sectionView ? m_sectionView->property("sectionRoute").toString() : QString();
    const bool shownDenied = m_sectionView && m_sectionView->property("sectionDenied").toBool();
    // The permission is compared besides the route: if the user changes and the same section is
    // now denied, the route is equal, yet the built page has to give way to an empty one, and the
    // other way round.
    if (!m_sectionView || shownRoute != section.route || shownDenied != m_denied) {
        if (m_sectionView) {
            m_panelStack->removeWidget(m_sectionView);
            // Deleted only when control is back in the event loop, so that an event still being
            // handled inside the old page does not lose its widget.
            m_sectionView->deleteLater();
        }
        if (m_denied) {
            m_sectionView = new QWidget;
            m_sectionView->setObjectName(QStringLiteral("deniedSection"));
            m_sectionView->setEnabled(false);
        } else {
            m_sectionView = router::buildSection(section.route);
        }
        // The marks the next call compares with; without them the page would be taken for a
        // different one and built anew.
        m_sectionView->setProperty("sectionRoute", section.route);
        m_sectionView->setProperty("sectionDenied", m_denied);
        m_panelStack->addWidget(m_sectionView);
    }
    if (m_denied) {
        m_noAccess->show();
        // The page may have been added after the notice, so the notice is brought to the front.
        m_noAccess->raise();
        m_panelStack->setCurrentWidget(m_noAccess);
    } else {
        // Making the page current would not hide the notice, as this stack shows all its pages.
        m_noAccess->hide();
        m_panelStack->setCurrentWidget(m_sectionView);
    }
}

// Shows the notice carousel only while the box is open and the check finds something new, and has
// the side bar refreshed in either case. Runs at the start and on each change the watcher reports.
void HomeScreen::refreshNotices()
{
    const bool fresh = YurnBoxes::isOpen(YurnBoxes::noticeDb)
                       && NoticeTools::checkNewNotifications(YurnBoxes::getNotice());
    m_notices->setVisible(fresh);
    m_sideBar->refresh();
}

void HomeScreen::openSideBar()
{
    m_sideBar->refresh();
    // Comes before the bar is raised, because it raises the scrim; in the opposite order the
    // dimmed layer would cover the bar it opens with.
    placeSideBar();
    m_sideBar->show();
    m_sideBar->raise();
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrim && event->type() == QEvent::MouseButtonPress) {
        m_sideBar->hide();
        // The press ends here and does not reach what lies under the dimmed layer.
        return true;
    }
    // The one place that takes the scrim away: the click on it and the back action only hide the
    // bar, and the scrim follows.
    if (watched == m_sideBar && event->type() == QEvent::Hide)
        m_scrim->hide();
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::placeSideBar()
{
    m_scrim->setGeometry(rect());
    m_scrim->show();
    m_scrim->raise();
    const int w = SideBarPanel::barWidth;
    // The bar stands at the side where reading starts: in a right-to-left layout its right edge
    // meets the screen's, otherwise it starts at 0.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - w : 0;
    m_sideBar->setGeometry(x, 0, w, height());
}

void HomeScreen::openActiveUserPanel()
{
    auto *panel = new ActiveUserPanel(window());
    // A new panel is made for each opening, so each one has to free itself when closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->showOver();
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCards(utils::screenType(double(width())) == ScreenType::mobile);
    // Only crossing the desktop limit rebuilds the panel; resizing on one side of it leaves the
    // section alone and asks for no permission.
    if (isDesktop() != m_panel->isVisibleTo(this))
        rebuildPanel();
    if (m_sideBar->isVisible())
        placeSideBar();
}

void HomeScreen::refreshUserButton()
{
    // Who is logged in, by name; "کاربر" while nobody is.
    const auto &active = user().activeUser;
    // A name of blanks only is trimmed to nothing and is treated like nobody being logged in.
    const QString name = active ? active->name.trimmed() : QString();
    m_userButton->setLabel(name.isEmpty() ? QStringLiteral("کاربر") : name);
}

void HomeScreen::refreshDate()
{
    const QDateTime now = Clock::now();
    m_dateLabel->setText(QStringLiteral("امروز: ") + JalaliTools::formatWords(now.date()));
    // Looked at again just after the next midnight, and at least every minute: a machine
    // that slept, or a clock set anew, is caught up with soon.
    const qint64 toMidnight = now.msecsTo(now.date().addDays(1).startOfDay(now.timeSpec(), now.offsetFromUtc()));
    // At 23:59:30 the wait is 30020 ms, at noon it is cut to 60000. The extra 20 ms put the call
    // past midnight, when the date has changed; the lower bound keeps the wait positive. Starting
    // a running timer replaces its wait, so calls from showEvent() add no second one.
    m_dayTimer->start(int(std::clamp<qint64>(toMidnight + 20, 20, 60000)));
}

// The date, the user and the permission may have changed while another screen was on top, so all
// three are looked at again on each show.
void HomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshDate();
    refreshUserButton();
    // Done here and not in the constructor, where the screen may not lie in a page yet.
    if (RoutePage *page = RoutePage::pageOf(this))
        page->setWillPop([this] { return onBackAction(); });
    rebuildPanel();
}

// Closes the side bar first if it is open; only a further back action asks about leaving. Both
// ways answer false, so this action itself never takes the screen away.
bool HomeScreen::onBackAction()
{
    if (m_sideBar->isVisible()) {
        m_sideBar->hide();
        return false;
    }
    // Leaving the program from its first screen asks first, as closing the window does;
    // the backup (one per exit) is written only once the user has said yes.
    if (ProgramExit *exit = ProgramExit::ofWindow())
        exit->askToLeave();
    return false;
}

// This and the next two pass on what the window's ProgramExit holds and keep nothing themselves.
// Callers must expect null, which is also the answer when the window has no such object.
CustomAlert *HomeScreen::closeAlert() const
{
    ProgramExit *exit = ProgramExit::ofWindow();
    return exit ? exit->closeAlert() : nullptr;
}

QWidget *HomeScreen::exitProgress() const
{
    ProgramExit *exit = ProgramExit::ofWindow();
    return exit ? exit->exitProgress() : nullptr;
}

CustomAlert *HomeScreen::exitFailureAlert() const
{
    ProgramExit *exit = ProgramExit::ofWindow();
    return exit ? exit->exitFailureAlert() : nullptr;
}
