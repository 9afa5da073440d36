#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "navigator.h"

// The route table: every screen of the program is opened by its name, with the
// argument its row names. A name the table does not know (compared exactly, case and
// leading slash included) gives the unlisted-route page.
namespace router {

// Builds the screen for a route. Never returns null.
QWidget *generateRoute(const RouteSettings &settings);

// The view of a home-screen section, made without an argument to be shown inside the
// home screen's panel (a plain page without a back button for sections to come).
QWidget *buildSection(const QString &name);

// Whether the table has a row for this exact name.
bool isListed(const QString &name);

// Every name of the table, in table order.
QStringList routeNames();

} // namespace router

// The page for a name the table does not know: "the Screen is not exist." and a
// "Back" button that closes the page.
class UnlistedRoutePage : public QWidget {
    Q_OBJECT
public:
    explicit UnlistedRoutePage(QWidget *parent = nullptr);
};

class QPushButton;

// A plain page standing in for a screen that is not part of this build yet; it names
// the section in Persian. `withBack` gives it a way out: "برگشت" closes the page, and
// on the first page (nothing below it, e.g. the order-taker edition or the staff
// choice at start) it offers the app-type choice and leaving the program instead.
class PendingScreen : public QWidget {
    Q_OBJECT
public:
    PendingScreen(const QString &routeName, bool withBack, QWidget *parent = nullptr);
    const QString &routeName() const { return m_routeName; }
    // The Persian name of a section to come ("این بخش" for one without a name).
    static QString sectionTitle(const QString &routeName);
    // Whether no page lies below this one.
    bool isFirstPage() const;
    // Shows the ways out that fit where the page stands.
    void refreshWays();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_routeName;
    bool m_withBack;
    QPushButton *m_back = nullptr;
    QPushButton *m_changeType = nullptr;
    QPushButton *m_leave = nullptr;
};
