/*
 * Lists, trims and clears the stored error records and prepares their texts for showing. Reading
 * and trimming share one newest-first order, so the records past the cap are the oldest ones. Both
 * work from a fresh read of the box.
 */
#include "constants/error_list.h"

#include <algorithm>

#include "constants/bidi_text.h"
#include "models/bug.h"
#include "services/yurn_boxes.h"

namespace {

QList<std::shared_ptr<Bug>> sortedNewestFirst()
{
    QList<std::shared_ptr<Bug>> list;
    for (const auto &bug : YurnBoxes::getBugs().values()) {
        if (bug)
            list.append(bug);
    }
    // The sort is stable, so records with equal dates keep the order in which the box gave them.
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return DateTimes::toQDateTime(a->bugDate) > DateTimes::toQDateTime(b->bugDate);
    });
    return list;
}

} // namespace

QList<std::shared_ptr<Bug>> ErrorList::rows()
{
    const QList<std::shared_ptr<Bug>> list = sortedNewestFirst();
    if (list.size() > cap)
        YurnBoxes::getBugs().deleteKey(list.last()->bugId.toStdString());
    return list;
}

int ErrorList::trimToCap()
{
    const QList<std::shared_ptr<Bug>> list = sortedNewestFirst();
    std::vector<yurn::Key> oldest;
    // Indexes from cap on are the surplus: with cap + 3 records, the last three, the oldest, are
    // deleted and 3 is returned.
    for (qsizetype i = cap; i < list.size(); ++i)
        oldest.push_back(list.at(i)->bugId.toStdString());
    if (!oldest.empty())
        YurnBoxes::getBugs().deleteAllInBatches(oldest);
    return int(oldest.size());
}

void ErrorList::clear() { YurnBoxes::getBugs().clear(); }

// Wraps the whole text in one isolate and copies it word by word, keeping its white space as it
// was. Empty text gives just the two marks.
QString ErrorList::shownText(const QString &text)
{
    constexpr QChar firstStrong(0x2068), popIsolate(0x2069);
    QString out;
    out.reserve(text.size() + 8);
    out.append(firstStrong);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i).isSpace()) {
            out.append(text.at(i++));
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QString word = text.mid(i, end - i);
        // A slash of either kind marks a word as a path: in "cannot open C:\data\x.db" only the
        // last word goes through BidiText::path. A lone "/" stays a plain word.
        const bool path = word.size() > 1 && (word.contains(QLatin1Char('/')) || word.contains(QLatin1Char('\\')));
        if (path)
            out.append(BidiText::path(word));
        else
            out.append(word);
        i = end;
    }
    out.append(popIsolate);
    return out;
}
