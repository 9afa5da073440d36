/*
 * Keeps the latest failed report of each box in one process-wide map keyed by box name, so a
 * success erases the entry an earlier failure left.
 */
#include "constants/unwritten_boxes.h"

#include <map>
#include <string>

#include "registry/yurn.h"

namespace {

std::map<std::string, yurn::FileChangeReport> &unwritten()
{
    static std::map<std::string, yurn::FileChangeReport> boxes;
    return boxes;
}

} // namespace

void UnwrittenBoxes::note(const yurn::FileChangeReport &report)
{
    if (report.error.empty())
        unwritten().erase(report.boxName);
    else
        unwritten()[report.boxName] = report;
}

std::vector<yurn::FileChangeReport> UnwrittenBoxes::list()
{
    std::vector<yurn::FileChangeReport> out;
    // A box closed since its failure is skipped here but stays in the map.
    for (const auto &[name, report] : unwritten())
        if (yurn::Yurn::isBoxOpen(name))
            out.push_back(report);
    return out;
}

void UnwrittenBoxes::clear() { unwritten().clear(); }
