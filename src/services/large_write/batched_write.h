#pragma once

// The common run of a large write whose records go in batches (a range deletion, a
// custom order): its intention recorded, the batches written, the intention removed.

#include <QString>

#include <functional>
#include <string>

#include "models/json_fields.h"

namespace BatchedWrite {

struct Change {
    std::string kind;
    std::string target;
    JsonMap args;
    qint64 total = 0; // the records the batches write
    // The change as the person names it; "<what> نیمه‌کاره ماند" heads a failure part way.
    QString what;
    // What a failure part way tells of the records: how many were written, how many not.
    std::function<QString(qint64 done, qint64 total)> told;
};

// Records the change's intention (LargeWrite), then runs `batches`. A failure of the
// first batch passes on as it is: nothing was written and this attempt's intention goes
// (one an earlier attempt left stays). A failure part way (yurn::PartialWriteError) throws
// LargeWrite::PartlyDone with what was done, what was not and how it is finished, told
// at once where it stays until closed (LargeWrite::tell); the intention stays for the
// next start.
void run(Change change, const std::function<void()> &batches);

} // namespace BatchedWrite
