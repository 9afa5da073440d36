#include "services/start_notices.h"

#include <algorithm>

#include "services/yurn_boxes.h"

namespace StartNotices {

bool isOwn(const QString &noticeId) { return noticeId.startsWith(QLatin1String(prefix)); }

void keep(const std::string &name, const QString &told)
{
    Notice notice;
    notice.noticeId = QLatin1String(prefix) + QString::fromStdString(name);
    notice.title = QStringLiteral("کار بزرگی که پیش‌تر نیمه‌کاره مانده بود");
    notice.content = told;
    notice.noticeDate = DateTimes::now();
    notice.important = true;
    notice.seen = false;
    YurnBoxes::getNotice().put(yurn::Key(notice.noticeId.toStdString()), std::make_shared<Notice>(notice));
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
