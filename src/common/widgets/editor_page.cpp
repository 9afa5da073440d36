/*
 * Runs how a record editor is left: the back arrows, the leave question, the questions about a
 * taken number or a changed record, and the closing itself. Back actions and close requests meet
 * in askToLeave(), which lets an unchanged or closing editor go at once and otherwise opens one
 * question, whose answer ends in closeEditor() or keeps the editor open. m_closing marks an editor
 * that is done, and m_leaveAnswer holds the caller still waiting to hear. The dialogs answer
 * later, so their callbacks hold a QPointer and check it before touching the editor.
 */
#include "common/widgets/editor_page.h"

#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QToolButton>

#include <memory>
#include <utility>

#include "common/widgets/custom_alert.h"
#include "common/widgets/kit_style.h"
#include "common/widgets/stored_change_question.h"
#include "constants/global_task.h"
#include "navigator.h"

EditorPage::EditorPage(QWidget *parent) : QWidget(parent) {}

QToolButton *makeBackArrow(QWidget *parent, std::function<void()> onBack, const QColor &colour)
{
    auto *back = new QToolButton(parent);
    back->setObjectName(QStringLiteral("editorBack"));
    back->setAccessibleName(QStringLiteral("برگشت"));
    back->setToolTip(QStringLiteral("برگشت"));
    // In right to left the way back points to the right.
    back->setIcon(KitStyle::icon(QStringLiteral("arrow_forward"), colour, 24));
    back->setIconSize(QSize(24, 24));
    back->setFixedSize(40, 40);
    back->setAutoRaise(true);
    back->setFocusPolicy(Qt::StrongFocus);
    back->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:20px;}"
                                       "QToolButton:hover{background:rgba(0,0,0,60);}"
                                       "QToolButton:focus{border:2px solid %1;}")
                            .arg(colour.name()));
    QObject::connect(back, &QToolButton::clicked, back, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    return back;
}

bool isOwnPage(const QWidget *screen)
{
    // The page found may belong to another screen that holds this one, so finding a page is not
    // enough; its own screen must be this very widget.
    const RoutePage *page = RoutePage::pageOf(screen);
    return page && page->screen() == screen;
}

namespace {

// Shows the arrow whenever its screen is shown as a page of its own.
class OwnPageArrow : public QObject {
public:
    // The arrow is the parent, so the filter lives exactly as long as the button it shows and
    // hides.
    OwnPageArrow(QWidget *screen, QToolButton *arrow) : QObject(arrow), m_screen(screen), m_arrow(arrow)
    {
        screen->installEventFilter(this);
        m_arrow->setVisible(isOwnPage(screen));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A screen can be moved into or out of a route after the arrow was made, so the test is
        // repeated on each show and each change of parent.
        if (watched == m_screen && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
            m_arrow->setVisible(isOwnPage(m_screen));
        return false;
    }

private:
    QWidget *m_screen;
    QToolButton *m_arrow;
};

} // namespace

QToolButton *makeScreenBackArrow(QWidget *screen, const QColor &colour)
{
    QPointer<QWidget> guard(screen);
    auto *arrow = makeBackArrow(
        screen,
        [guard] {
            RouteNavigator *nav = RouteNavigator::instance();
            // The current page is tested for null on its own, because pageOf() can give null too
            // and two nulls would compare equal.
            if (guard && nav && nav->currentPage() && nav->currentPage() == RoutePage::pageOf(guard))
                nav->maybePop();
        },
        colour);
    arrow->setObjectName(QStringLiteral("screenBack"));
    new OwnPageArrow(screen, arrow);
    return arrow;
}

QToolButton *EditorPage::makeBackButton(QWidget *parent)
{
    m_back = makeBackArrow(parent, [this] { goBack(); });
    return m_back;
}

void EditorPage::goBack()
{
    RouteNavigator *nav = RouteNavigator::instance();
    RoutePage *page = RoutePage::pageOf(this);
    if (nav && page) {
        // maybePop() is not told which page to leave, so it is called only while this page is the
        // current one; from a lower page the back action does nothing.
        if (nav->currentPage() == page)
            nav->maybePop();
        return;
    }
    // Not on the route stack (shown inside another screen): the question still guards it.
    if (willPop())
        closeEditor(false);
}

bool EditorPage::willPop() { return askToLeave({}); }

bool EditorPage::askToLeave(std::function<void(bool left)> answered)
{
    // When this returns true, `answered` is dropped without being called; the caller goes by the
    // return value.
    if (m_closing || !hasUnsavedChanges())
        return true;
    // The one question, whoever asked for it; the last asker hears its answer.
    m_leaveAnswer = std::move(answered);
    if (m_leaveQuestion)
        return false;
    // Shown over the editor itself, not over a page opened from it.
    if (RouteNavigator *nav = RouteNavigator::instance())
        nav->popAbove(RoutePage::pageOf(this));
    QPointer<EditorPage> self(this);
    CustomAlert *alert = CustomAlert::askSaveBeforeLeaving(
        window(),
        [self] {
            // The save button's own save; a refusal keeps the page open with its reason.
            if (self && self->saveByButton() && self && !self->m_closing)
                self->closeEditor(true);
            if (self)
                self->tellLeaveAnswer(self->m_closing);
        },
        [self] {
            if (self)
                self->closeEditor(false);
        });
    m_leaveQuestion = alert;
    connect(alert, &CustomAlert::answered, this, [self](const QVariant &answer) {
        // Closed with no answer (its close mark, Escape): the editor stays.
        if (self && !answer.isValid())
            self->tellLeaveAnswer(false);
    });
    return false;
}

void EditorPage::tellLeaveAnswer(bool left)
{
    // The callback is taken out of the member before it runs, so it hears one answer at most, even
    // if it leads back here or a new question is asked meanwhile.
    if (auto answer = std::exchange(m_leaveAnswer, {}))
        answer(left);
}

void EditorPage::askNumberTaken(const QString &question, std::function<void()> saveAnyway)
{
    QPointer<EditorPage> self(this);
    // The callback is built before the alert exists, so it reaches the alert through this shared
    // holder, filled in right after construction. The QPointer inside turns null if the alert is
    // deleted first.
    auto alertRef = std::make_shared<QPointer<CustomAlert>>();
    auto *alert = new CustomAlert(
        question,
        [self, alertRef, saveAnyway = std::move(saveAnyway)] {
            if (*alertRef)
                (*alertRef)->closeWith(QVariant(true));
            if (self && saveAnyway)
                saveAnyway();
        },
        {}, nullptr, window());
    *alertRef = alert;
    alert->setObjectName(QStringLiteral("numberQuestion"));
    connect(alert, &CustomAlert::answered, alert, &QObject::deleteLater);
    alert->open();
}

void EditorPage::askStoredChange(const QString &record, const QStringList &changes, bool deleted,
                                 std::function<void()> takeStored, std::function<void()> saveOver)
{
    QPointer<EditorPage> self(this);
    StoredChangeQuestion::ask(window(), record, changes, deleted,
                              [self, takeStored = std::move(takeStored), saveOver = std::move(saveOver)](
                                  StoredChangeQuestion::Answer answer) {
                                  if (!self || self->m_closing)
                                      return;
                                  if (answer == StoredChangeQuestion::Answer::takeStored && takeStored)
                                      takeStored();
                                  else if (answer == StoredChangeQuestion::Answer::saveOver && saveOver)
                                      saveOver();
                              });
}

QLabel *EditorPage::makeStoredChangeNotice(const QString &record)
{
    m_storedNotice = new QLabel(record + QStringLiteral(" از وقتی باز شد، جای دیگری تغییر کرده است؛ "
                                                        "پیش از ذخیره، آن تغییر نشان داده و پرسیده می‌شود."),
                                this);
    m_storedNotice->setObjectName(QStringLiteral("storedChangeNotice"));
    m_storedNotice->setWordWrap(true);
    m_storedNotice->setStyleSheet(QStringLiteral("background:#FFF3E0;color:#BF360C;padding:6px 12px;"));
    m_storedNotice->hide();
    return m_storedNotice;
}

void EditorPage::showStoredChangeNotice(bool changed)
{
    if (m_storedNotice && !m_closing)
        m_storedNotice->setVisible(changed);
}

void EditorPage::closeEditor(bool saved)
{
    // Set before the signal and the pop, so that a leave check made during either gets true at
    // once instead of opening the question again.
    m_closing = true;
    emit closed(saved);
    if (Navigator *nav = GlobalTask::navigator(); nav && RoutePage::pageOf(this))
        nav->pop(popResult(saved));
    // Whoever waits on the leave question hears the editor is gone, however it closed.
    tellLeaveAnswer(true);
}

void EditorPage::placeFloatingButton(QWidget *button)
{
    if (!button)
        return;
    // The size must be settled first, since the position is worked out from the button's height:
    // in an editor 600 high, a button of 48 lands at y = 600 - 48 - 16 = 536.
    button->adjustSize();
    // The bottom start corner: left in right to left.
    button->move(16, height() - button->height() - 16);
    button->raise();
}

void EditorPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Set on show, when the editor may have been placed in a route. Without a route neither
    // handler is set, and goBack() asks the question itself.
    if (RoutePage *page = RoutePage::pageOf(this)) {
        page->setWillPop([this] { return willPop(); });
        page->setCloseQuestion([this](std::function<void(bool)> answered) { return askToLeave(std::move(answered)); });
    }
}
