/*
 * Lists the stored notices, opens their details and downloads them again on request. The list is
 * drawn from the box alone: the watcher's changed signal runs rebuild, while refresh only starts
 * the download and handles the indicator. Closing the details writes the notice back to the box.
 */
#include "screens/side_bar/notification_screen/notice_screen.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/empty_holder.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/home_screen/widgets/layout_tools.h"
#include "screens/home_screen/widgets/gradient_panel.h"
#include "screens/side_bar/notification_screen/notice_detail_panel.h"
#include "screens/side_bar/notification_screen/notice_tile.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "services/backend_services.h"
#include "services/yurn_boxes.h"

NoticeScreen::NoticeScreen(QWidget *parent) : QWidget(parent), m_watcher(new BoxWatcher(this))
{
    setObjectName(QStringLiteral("noticeScreen"));
    ActionButtonOptions o;
    o.label = QStringLiteral("تازه‌سازی");
    o.icon = QStringLiteral("redo");
    o.height = 34;
    auto *refreshButton = new ActionButton([this] { refresh(); }, o);
    refreshButton->setObjectName(QStringLiteral("refreshNotices"));

    auto *frame = new ScreenFrame(QStringLiteral("اطلاع‌رسانی‌ها"), {refreshButton}, this);
    QVBoxLayout *column = frame->setCardBody(640, 16, 8);
    auto *spinner = new QProgressBar;
    // A range of 0 to 0 makes the bar a busy indicator, as the length of the download is not
    // known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedHeight(6);
    spinner->hide();
    m_spinner = spinner;
    column->addWidget(spinner);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *listHolder = new QWidget;
    m_list = new QVBoxLayout(listHolder);
    m_list->setSpacing(10);
    scroll->setWidget(listHolder);
    // Has to follow setWidget, which switches the background filling of its widget on; set
    // earlier, it would be undone.
    listHolder->setAutoFillBackground(false);
    column->addWidget(scroll);

    if (YurnBoxes::isOpen(YurnBoxes::noticeDb))
        m_watcher->watch(YurnBoxes::getNotice());
    connect(m_watcher, &BoxWatcher::changed, this, &NoticeScreen::rebuild);
    rebuild();
}

int NoticeScreen::tileCount() const { return findChildren<NoticeTile *>().size(); }

void NoticeScreen::rebuild()
{
    LayoutTools::clearLayout(m_list);
    std::vector<std::shared_ptr<Notice>> notices;
    if (YurnBoxes::isOpen(YurnBoxes::noticeDb))
        notices = YurnBoxes::getNotice().values();
    if (notices.empty()) {
        auto *empty = new EmptyHolder(QStringLiteral("اطلاع‌رسانی یافت نشد!"), QStringLiteral("info"));
        empty->setObjectName(QStringLiteral("noNotices"));
        m_list->addWidget(empty);
    } else {
        // Runs backwards, so the entry the box lists last comes out on top.
        for (auto it = notices.rbegin(); it != notices.rend(); ++it) {
            if (!*it)
                continue;
            // The tile's callback keeps the id, not the notice, so openNotice reads the entry as
            // it stands at the tap.
            const QString id = (*it)->noticeId;
            m_list->addWidget(new NoticeTile(**it, [this, id] { openNotice(id); }));
        }
    }
    // The stretch takes the spare height below the last entry, so a few tiles stay at the top.
    m_list->addStretch();
}

void NoticeScreen::refresh()
{
    // Two overlapping refreshes raise this to 2; the first to end sets it to 0 and hides the bar,
    // the second finds it already so and still emits refreshed.
    ++m_loading;
    m_spinner->show();
    // The download can end after the screen was closed, so the callback tests this pointer before
    // it touches a member.
    QPointer<NoticeScreen> self(this);
    NoticeTools::readNotifications(this, [self] {
        if (!self)
            return;
        // The indicator goes when the first of several refreshes ends.
        self->m_loading = 0;
        self->m_spinner->hide();
        emit self->refreshed();
    });
}

void NoticeScreen::openNotice(const QString &noticeId)
{
    if (!YurnBoxes::isOpen(YurnBoxes::noticeDb))
        return;
    auto box = YurnBoxes::getNotice();
    const auto stored = box.get(yurn::Key(noticeId.toStdString()));
    // The entry may have been removed since its tile was drawn; then no dialog opens.
    if (!stored)
        return;
    // A copy, so the dialog and the callback below do not depend on the stored object.
    const Notice notice(*stored);
    auto *panel = new NoticeDetailPanel(notice, window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // A guarded pointer: it turns null by itself when the closed dialog is deleted.
    m_panel = panel;
    // However the details close, the notice counts as read.
    connect(panel, &QDialog::finished, this, [box, notice]() mutable {
        // Stored under the same id, so the entry is replaced and not doubled. The lambda is
        // mutable because put is called on its own captured box handle.
        box.put(yurn::Key(notice.noticeId.toStdString()), std::make_shared<Notice>(notice.copyWith()));
    });
    panel->showOver();
}
