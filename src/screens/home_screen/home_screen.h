#pragma once

#include "common/widgets/custom_alert.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "main_window.h"
#include "screens/home_screen/services/exit_backup.h"
#include "screens/home_screen/services/program_exit.h"

class ActionButton;
class BoxWatcher;
class QGridLayout;
class QLabel;
class QStackedLayout;
class QTimer;
class SideBarPanel;
class NoticeCarousel;
class NoteCarouselSlider;

// The main screen of the main edition: today's date, the maker's notices, the reminder
// carousel and the eight section cards. On a window 1000 logical pixels wide or more
// the chosen section is shown in a panel beside the cards (covered by a notice when
// the active user may not open it); on narrower windows a card opens the section's
// route behind the permission check. It turns on the window's close question (the
// window's exit flow, with the exit backup), which a back action here asks too.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);
    ~HomeScreen() override;

    int selectedIndex() const { return m_selected; }
    // A card's tap: selects the section; on a narrow window also opens its route.
    void onTapFunction(int index);

    bool isDesktop() const;
    bool isPanelShown() const;
    // Whether the panel's section is covered by the no-access notice.
    bool isSectionDenied() const { return m_denied; }
    QWidget *sectionView() const { return m_sectionView; }
    QWidget *card(int index) const;
    SideBarPanel *sideBar() const { return m_sideBar; }
    void openSideBar();
    void openActiveUserPanel();

    // The window's close question, while it is open.
    CustomAlert *closeAlert() const;

    // A back action that reached this screen: closes the side bar, or asks whether to
    // leave the program, as closing the window does. Never lets the action through.
    bool onBackAction();

    // While the exit backup is written: the progress dialog; after a failed one: the
    // question whether to leave without it (the window's exit flow).
    QWidget *exitProgress() const;
    CustomAlert *exitFailureAlert() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCards();
    void layoutCards(bool narrow);
    void rebuildPanel();
    void refreshNotices();
    void placeSideBar();
    void refreshUserButton();
    // Shows today's date (the program's clock) and looks again at the next midnight.
    void refreshDate();

    int m_selected = 0;
    ActionButton *m_userButton = nullptr;
    bool m_denied = false;
    QWidget *m_leftPart = nullptr;
    QWidget *m_panel = nullptr;
    QStackedLayout *m_panelStack = nullptr;
    QPointer<QWidget> m_sectionView;
    QWidget *m_noAccess = nullptr;
    QLabel *m_dateLabel = nullptr;
    QTimer *m_dayTimer = nullptr;
    NoticeCarousel *m_notices = nullptr;
    NoteCarouselSlider *m_notes = nullptr;
    SideBarPanel *m_sideBar = nullptr;
    QWidget *m_scrim = nullptr;
    BoxWatcher *m_noticeWatcher = nullptr;
    QList<QWidget *> m_cards;
    QGridLayout *m_cardGrid = nullptr;
    QWidget *m_smallCards = nullptr;
};
