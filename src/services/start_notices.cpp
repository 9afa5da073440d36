#include "services/start_notices.h"

#include <algorithm>

#include "constants/error_handler.h"
#include "services/yurn_boxes.h"

namespace StartNotices {

bool isOwn(const QString &noticeId) { return noticeId.startsWith(QLatin1String(prefix)); }

namespace {

Notice made(const std::string &name, const QString &told, const QString &title)
{
    Notice notice;
    notice.noticeId = QLatin1String(prefix) + QString::fromStdString(name);
    notice.title = title.isEmpty() ? startTitle() : title;
    notice.content = told;
    notice.noticeDate = DateTimes::now();
    notice.important = true;
    notice.seen = false;
    return notice;
}

Sink &sink()
{
    static Sink s;
    return s;
}

} // namespace

QString startTitle() { return QStringLiteral("کار بزرگی که پیش‌تر نیمه‌کاره مانده بود"); }

void keep(const std::string &name, const QString &told, const QString &title)
{
    const Notice notice = made(name, told, title);
    YurnBoxes::getNotice().put(yurn::Key(notice.noticeId.toStdString()), std::make_shared<Notice>(notice));
}

void setSink(Sink s) { sink() = std::move(s); }

void tell(const std::string &name, const QString &title, const QString &told) noexcept
{
    try {
        const Notice notice = made(name, told, title);
        bool kept = false;
        try {
            if (YurnBoxes::isOpen(YurnBoxes::noticeDb)) {
                YurnBoxes::getNotice().put(yurn::Key(notice.noticeId.toStdString()), std::make_shared<Notice>(notice));
                kept = true;
            }
        } catch (const std::exception &e) {
            // Told now all the same; the next start tells the change from its intention.
            ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("StartNotices - keep told error")});
        }
        if (sink())
            sink()(notice, kept);
    } catch (...) {
    }
}

QList<Notice> unseen()
{
    QList<Notice> out;
    if (!YurnBoxes::isOpen(YurnBoxes::noticeDb))
        return out;
    for (const auto &n : YurnBoxes::getNotice().values())
        if (n && isOwn(n->noticeId) && !n->seen)
            out << *n;
    // Named after the intention's file ("large_write_<ms>_<n>.json"): by date, then name.
    std::stable_sort(out.begin(), out.end(), [](const Notice &a, const Notice &b) {
        const auto at = [](const Notice &n) { return n.noticeDate ? DateTimes::micros(*n.noticeDate) : std::int64_t(0); };
        return at(a) < at(b);
    });
    return out;
}

void markSeen(const QString &noticeId)
{
    auto box = YurnBoxes::getNotice();
    const auto stored = box.get(yurn::Key(noticeId.toStdString()));
    if (!stored || stored->seen)
        return;
    box.put(yurn::Key(noticeId.toStdString()), std::make_shared<Notice>(stored->copyWith()));
}

} // namespace StartNotices
