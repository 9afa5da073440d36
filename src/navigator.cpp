/*
 * Keeps a stack of pages in a QStackedWidget, with m_entries as the order that counts and its last
 * entry the page shown. Opening calls makePage, adds an entry and then calls showTop; taking pages
 * off first changes the stack and shows the new top, and only then lets removeEntry run the
 * leaving work and the result handler. Screens join in through LeaveHook, which follows them into
 * their page, and a window close is put to the pages by CloseWalk.
 */
#include "navigator.h"

#include <QEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {
RouteNavigator *&currentNavigator()
{
    static RouteNavigator *navigator = nullptr;
    return navigator;
}

// Ties a screen's work to a signal of the page it is shown in (leaving, or storing), once
// the screen is in one.
class LeaveHook : public QObject {
public:
    // The hook is a child of the screen, so it and its work go when the screen does. Attaching at
    // once covers a screen that is already in a page.
    LeaveHook(QWidget *screen, std::function<void()> work, void (RoutePage::*signal)() = &RoutePage::leaving)
        : QObject(screen), m_screen(screen), m_work(std::move(work)), m_signal(signal)
    {
        screen->installEventFilter(this);
        attach();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ParentChange catches the screen itself being put into a page; Show catches the case
        // where an enclosing widget was put there, which sends the screen no ParentChange.
        if (watched == m_screen && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
            attach();
        return false;
    }

private:
    void attach()
    {
        RoutePage *page = RoutePage::pageOf(m_screen);
        // The same page must not be connected twice, or one signal would run the work twice.
        if (!page || page == m_page)
            return;
        if (m_page)
            disconnect(m_page, m_signal, this, nullptr);
        m_page = page;
        connect(page, m_signal, this, [this] { m_work(); });
    }

    QWidget *m_screen;
    std::function<void()> m_work;
    void (RoutePage::*m_signal)();
    QPointer<RoutePage> m_page;
};

// One close request's walk over the pages, the top one first: each page is asked once,
// and the walk goes on from an answer (which holds the walk) until every page was asked.
struct CloseWalk : std::enable_shared_from_this<CloseWalk> {
    std::function<std::vector<QPointer<RoutePage>>()> pages;
    std::function<void(bool go)> done;
    QList<QPointer<RoutePage>> asked;

    // True when every page not asked yet may go as it stands; otherwise one asks now.
    bool next()
    {
        // Taken again after each answer: an answer pops pages.
        for (const QPointer<RoutePage> &page : pages()) {
            if (!page || asked.contains(page))
                continue;
            // Noted before asking, so the scan restarted by the answer skips it. With pages C, B,
            // A from the top, where only B has a question: C passes, B makes next() return false,
            // and B's answer of true scans again, passes A and calls done(true).
            asked.append(page);
            auto walk = shared_from_this();
            const bool goes = page->askBeforeClose([walk](bool left) {
                if (!left)
                    walk->done(false);
                else if (walk->next())
                    walk->done(true);
            });
            if (!goes)
                return false;
        }
        return true;
    }
};
} // namespace

RoutePage::RoutePage(const RouteSettings &settings, QWidget *screen, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_screen(screen)
{
    setObjectName(QStringLiteral("routePage"));
    // The error handler reads the enclosing route's name from this property.
    setProperty("routeName", settings.name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_screen)
        layout->addWidget(m_screen);
}

void RoutePage::leave()
{
    if (m_left)
        return;
    // Set before the signal, so a leave() called from the work it starts does nothing.
    m_left = true;
    emit leaving();
}

void RoutePage::whenLeft(QWidget *screen, std::function<void()> work)
{
    if (screen && work)
        new LeaveHook(screen, std::move(work));
}

void RoutePage::storeHeld()
{
    if (!m_left)
        emit storing();
}

void RoutePage::whenStoring(QWidget *screen, std::function<void()> work)
{
    if (screen && work)
        new LeaveHook(screen, std::move(work), &RoutePage::storing);
}

RoutePage *RoutePage::pageOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *page = qobject_cast<const RoutePage *>(w))
            return const_cast<RoutePage *>(page);
    }
    return nullptr;
}

RoutePage *RoutePage::ownPageOf(const QWidget *screen)
{
    RoutePage *page = pageOf(screen);
    return page && page->screen() == screen ? page : nullptr;
}

const RouteSettings *RoutePage::settingsOf(const QWidget *widget)
{
    RoutePage *page = pageOf(widget);
    return page ? &page->settings() : nullptr;
}

RouteNavigator::RouteNavigator(QStackedWidget *host, RouteBuilder builder, QObject *parent)
    : QObject(parent), m_host(host), m_builder(std::move(builder))
{
    currentNavigator() = this;
    GlobalTask::setNavigator(this);
}

RouteNavigator::~RouteNavigator()
{
    // A navigator made later may have taken the place; then that one is left alone.
    if (currentNavigator() == this)
        currentNavigator() = nullptr;
    if (GlobalTask::navigator() == this)
        GlobalTask::setNavigator(nullptr);
}

RouteNavigator *RouteNavigator::instance() { return currentNavigator(); }

// Puts the page into the host but not into m_entries; the caller must add the entry and then call
// showTop(). A missing builder or screen gives an empty page.
RoutePage *RouteNavigator::makePage(const QString &name, const QVariant &arguments)
{
    const RouteSettings settings{name, arguments};
    QWidget *screen = m_builder ? m_builder(settings) : nullptr;
    auto *page = new RoutePage(settings, screen);
    m_host->addWidget(page);
    return page;
}

void RouteNavigator::showTop()
{
    if (RoutePage *page = currentPage()) {
        m_host->setCurrentWidget(page);
        if (QWidget *focus = page->screen())
            focus->setFocus(Qt::OtherFocusReason);
        GlobalTask::setContext(page);
    }
    emit routesChanged();
}

// Expects the entry to be out of m_entries already. The page does its leaving work before the
// result handler runs, and deleteLater() lets code still running inside the page finish first. An
// entry whose page is already destroyed still has its handler called.
void RouteNavigator::removeEntry(Entry entry, const std::optional<QVariant> &result)
{
    if (entry.page) {
        entry.page->leave();
        m_host->removeWidget(entry.page);
        entry.page->hide();
        entry.page->deleteLater();
    }
    if (entry.onResult)
        entry.onResult(result);
}

void RouteNavigator::leaveAll()
{
    // A copy: work done on leaving may open or close pages.
    const std::vector<Entry> entries = m_entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->page)
            it->page->leave();
}

void RouteNavigator::storeAll()
{
    const std::vector<Entry> entries = m_entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->page)
            it->page->storeHeld();
}

bool RouteNavigator::askBeforeClose(std::function<void(bool go)> done)
{
    auto walk = std::make_shared<CloseWalk>();
    // The walk may outlast the navigator, in which case it finds no pages.
    walk->pages = [self = QPointer<RouteNavigator>(this)] {
        std::vector<QPointer<RoutePage>> pages;
        if (self)
            for (auto it = self->m_entries.rbegin(); it != self->m_entries.rend(); ++it)
                pages.push_back(it->page);
        return pages;
    };
    walk->done = std::move(done);
    return walk->next();
}

void RouteNavigator::popAbove(const RoutePage *page)
{
    // A null page or one not on the stack pops nothing; without this test the loop would pop down
    // to the last page. With A, B, C, D and page B, first D and then C are popped.
    const bool held = std::any_of(m_entries.begin(), m_entries.end(), [page](const Entry &e) { return page && e.page == page; });
    while (held && canPop() && m_entries.back().page != page)
        pop();
}

void RouteNavigator::pushNamed(const QString &route, const QVariant &arguments, ResultCallback onResult)
{
    open(route, arguments, std::move(onResult));
}

RoutePage *RouteNavigator::open(const QString &name, const QVariant &arguments, ResultHandler onResult)
{
    RoutePage *page = makePage(name, arguments);
    m_entries.push_back({page, std::move(onResult)});
    showTop();
    return page;
}

// On an empty stack this simply opens the page. The new page is shown before the old one is
// removed, so the old handler runs with the new stack in place.
RoutePage *RouteNavigator::replace(const QString &name, const QVariant &arguments, ResultHandler onResult)
{
    RoutePage *page = makePage(name, arguments);
    std::vector<Entry> removed;
    if (!m_entries.empty()) {
        removed.push_back(std::move(m_entries.back()));
        m_entries.pop_back();
    }
    m_entries.push_back({page, std::move(onResult)});
    showTop();
    for (auto &e : removed)
        removeEntry(std::move(e), std::nullopt);
    return page;
}

RoutePage *RouteNavigator::openAndRemoveAll(const QString &name, const QVariant &arguments)
{
    RoutePage *page = makePage(name, arguments);
    std::vector<Entry> removed;
    removed.swap(m_entries);
    m_entries.push_back({page, {}});
    showTop();
    // Top first, as a stack unwinds.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        removeEntry(std::move(*it), std::nullopt);
    return page;
}

void RouteNavigator::pop(const QVariant &result)
{
    if (!canPop())
        return;
    // The entry is moved out and the page below shown first, so leaving work and onResult see the
    // new top and may open pages themselves. An invalid QVariant reaches the handler as no result.
    Entry top = std::move(m_entries.back());
    m_entries.pop_back();
    showTop();
    removeEntry(std::move(top), result.isValid() ? std::optional<QVariant>(result) : std::nullopt);
}

bool RouteNavigator::maybePop()
{
    RoutePage *page = currentPage();
    if (!page || !page->willPop())
        return false;
    if (canPop()) {
        pop();
        return true;
    }
    emit rootPopped();
    return false;
}

RoutePage *RouteNavigator::currentPage() const
{
    return m_entries.empty() ? nullptr : m_entries.back().page.data();
}

RouteSettings RouteNavigator::currentSettings() const
{
    RoutePage *page = currentPage();
    return page ? page->settings() : RouteSettings{};
}

QStringList RouteNavigator::routeNames() const
{
    QStringList names;
    // A destroyed page keeps its position as an empty name.
    for (const auto &e : m_entries)
        names << (e.page ? e.page->settings().name : QString());
    return names;
}
