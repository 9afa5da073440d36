#include "screens/side_bar/notification_screen/start_notices_view.h"

#include <algorithm>

#include "constants/error_handler.h"
#include "screens/side_bar/notification_screen/notice_detail_panel.h"
#include "services/start_notices.h"

namespace StartNoticesView {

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
        auto *panel = new NoticeDetailPanel(notice, window);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        if (found != kept.cend()) {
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
        panels.prepend(panel);
    }
    return panels;
}

} // namespace StartNoticesView
