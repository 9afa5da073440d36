#pragma once

// The frame shared by the program's record editors (an order, a bill, an order-taker's
// order, a menu item, a raw ware): the back arrow of the head, the leave question, the
// question for a number that is already taken, and how the editor closes. A concrete
// editor says whether it holds unsaved changes and what its save button does; the leave
// question's "بله" runs that very save, every check of it included, and leaves only once
// it stored: a refused save keeps the editor open with its reason.

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// The back arrow of a screen's head ("برگشت"): white (or `colour`, on a light head),
// pointing the way back in right to left; a click runs onBack.
QToolButton *makeBackArrow(QWidget *parent, std::function<void()> onBack, const QColor &colour = Qt::white);

// Whether the screen is the page of its own route (not held inside another screen, as
// the home screen's panel holds a section).
bool isOwnPage(const QWidget *screen);

// The back arrow of a list screen's head: shown while the screen is a page of its own
// and hidden where another screen holds it; a click leaves the page as Escape does.
QToolButton *makeScreenBackArrow(QWidget *screen, const QColor &colour = Qt::white);

class EditorPage : public QWidget {
    Q_OBJECT
public:
    explicit EditorPage(QWidget *parent = nullptr);

    // The back action of the page: true when it may close at once; otherwise the leave
    // question "تغییرات داده شده ذخیره شود؟" is open and answers later.
    bool willPop();
    // The same question where the window is asked to close: true when the page may go at
    // once; otherwise the page is brought to the top, the question is open (or already
    // was) and `answered` hears true once the editor closed (stored, or let go) and false
    // when it stays (the question cancelled, the save refused or waiting on a question
    // of its own).
    bool askToLeave(std::function<void(bool left)> answered);

    // The head's back arrow ("برگشت"): it leaves the page as Escape does, through willPop.
    QToolButton *backButton() const { return m_back; }

signals:
    // The editor is done (saved, or left without saving).
    void closed(bool saved);

protected:
    virtual bool hasUnsavedChanges() const = 0;
    // The save of the page's save button, which "بله" of the leave question runs as it
    // is: true when the record is stored now (the page may have closed itself); false when
    // the save was refused and said why, or waits on a question of its own.
    virtual bool saveByButton() = 0;
    // The value the page is popped with once the editor is done.
    virtual QVariant popResult(bool saved) const { return QVariant(saved); }

    // Builds the back arrow for the head; call once, and place it in the head.
    QToolButton *makeBackButton(QWidget *parent);
    // Asks `question` (the number is already used): "بله" runs saveAnyway.
    void askNumberTaken(const QString &question, std::function<void()> saveAnyway);
    // The record was changed in the store since the editor opened it (`deleted`: it is
    // gone): shows what the other change was and asks (StoredChangeQuestion). The
    // stored record taken runs takeStored, saving over it runs saveOver; staying runs
    // nothing. Neither runs once the page is gone.
    void askStoredChange(const QString &record, const QStringList &changes, bool deleted,
                         std::function<void()> takeStored, std::function<void()> saveOver);
    // The band that says the record was changed in the store since the editor opened it
    // (`record`: "این سفارش"), hidden until then; the page places it under its head.
    QLabel *makeStoredChangeNotice(const QString &record);
    // Shows or hides that band: on each change of the record's box, and once a question
    // about it was answered.
    void showStoredChangeNotice(bool changed);
    // Marks the editor done, tells the listeners and leaves the page.
    void closeEditor(bool saved);
    // Keeps the floating save button at the bottom start corner.
    void placeFloatingButton(QWidget *button);
    // Leaves the page as a back action does (Escape, the back arrow).
    void goBack();
    // The editor is done and leaving.
    bool isClosing() const { return m_closing; }

    void showEvent(QShowEvent *event) override;

private:
    // Tells whoever waits on the open leave question how it ended, once.
    void tellLeaveAnswer(bool left);

    QToolButton *m_back = nullptr;
    QLabel *m_storedNotice = nullptr;
    bool m_closing = false;
    QPointer<QWidget> m_leaveQuestion;
    std::function<void(bool left)> m_leaveAnswer;
};
