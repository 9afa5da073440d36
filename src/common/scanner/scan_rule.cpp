/*
 * Detections without a usable text leave the rule open, so later frames still count.
 */
#include "common/scanner/scan_rule.h"

std::optional<QString> ScanRule::take(const Detection &codes)
{
    if (m_done)
        return std::nullopt;
    for (const auto &code : codes) {
        if (code && !code->isEmpty()) {
            m_done = true;
            return code;
        }
    }
    return std::nullopt;
}
