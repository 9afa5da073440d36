#include "services/large_write/batched_write.h"

#include "services/large_write/large_write.h"
#include "util/errors.h"

namespace BatchedWrite {

void run(Change change, const std::function<void()> &batches)
{
    LargeWrite intent(std::move(change.kind), std::move(change.target), std::move(change.args), change.total);
    try {
        batches();
    } catch (const yurn::PartialWriteError &e) {
        // The batches before the failure stay written: said as it is, never "not done".
        intent.partlyWritten();
        LargeWrite::PartlyDone partly(change.what + QStringLiteral(" نیمه‌کاره ماند"),
                                      change.told(qint64(e.written()), change.total) + LargeWrite::howToFinish(), e.what());
        intent.tell(partly.title(), partly.told());
        throw partly;
    } catch (...) {
        intent.nothingWritten(); // the first batch failed: an earlier attempt's intention stays
        throw;
    }
    intent.finish();
}

} // namespace BatchedWrite
