#include "screens/side_bar/notification_screen/start_notices_view.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

#include "constants/error_handler.h"
#include "screens/side_bar/notification_screen/notice_detail_panel.h"
#include "services/start_notices.h"

namespace StartNoticesView {

namespace {

// A panel over the window that stays until the person closes it; closing one of a kept
// notice marks it read.
NoticeDetailPanel *open(QWidget *window, const Notice &notice, bool kept)
{
    auto *panel = new NoticeDetailPanel(notice, window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    if (kept) {
        // However it closes, the person has read it.
        const QString id = notice.noticeId;
        QObject::connect(panel, &QDialog::finished, panel, [id] {
            try {
                StartNotices::markSeen(id);
            } catch (const std::exception &e) {
                // Not marked: shown again at the next start.
                ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("StartNoticesView - mark read error")});
            }
        });
    }
    panel->showOver();
    return panel;
}

} // namespace

QList<NoticeDetailPanel *> show(QWidget *window, const QStringList &told)
{
    const QList<Notice> kept = StartNotices::unseen();
    QList<NoticeDetailPanel *> panels;
    // Opened last first, so the first message lies on top.
    for (auto text = told.crbegin(); text != told.crend(); ++text) {
        if (text->isEmpty())
            continue;
        const auto found = std::find_if(kept.cbegin(), kept.cend(),
                                        [&](const Notice &n) { return n.content.value_or(QString()) == *text; });
        Notice notice;
        if (found != kept.cend()) {
            notice = *found;
        } else {
            notice.title = QStringLiteral("کار نیمه‌کاره‌ای از اجرای پیشین برنامه");
            notice.content = *text;
        }
        panels.prepend(open(window, notice, found != kept.cend()));
    }
    return panels;
}

void tellWhileRunning(QWidget *window)
{
    QPointer<QWidget> host(window);
    StartNotices::setSink([host](const Notice &notice, bool kept) {
        if (!host)
            return;
        // On the window's thread, after what told it has returned.
        QMetaObject::invokeMethod(
            host.data(),
            [host, notice, kept] {
                if (host)
                    open(host, notice, kept);
            },
            Qt::QueuedConnection);
    });
}

} // namespace StartNoticesView
