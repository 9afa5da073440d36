#pragma once

#include <QDateTime>
#include <QObject>

#include <memory>

#include "screens/analytics/services/analytics_calculator.h"
#include "util/key.h"

namespace yurn {
template <class R>
class Box;
}

// The analytics figures kept up to date as records change. For each order, bill and
// other expense or income it keeps the record's key and day, and for each day the sums of
// that day's records. A put or a delete moves the record between days, and only the days
// touched are summed again; a period's figures are then a sum over its days.
//
//   AnalyticsLedger ledger;
//   ledger.followStore();                        // reads the three boxes, then follows them
//   connect(&ledger, &AnalyticsLedger::changed, ...);
//   AnalyticsSummary s = ledger.summary(period);
//
// summary() gives the figures of AnalyticsCalculator::calculate over the same records in
// box order (sums may differ in the last bits of a fraction, as their order differs).
// Over a period of three days or more the chart has one point per day, the day's sum at
// its noon, instead of one per record; shorter periods keep a point per record.
// Rankings and users are kept by number: each key or name is looked up once, when its
// record is put. A period that does not run over whole days is calculated record by
// record.
//
// What a record adds to its day is not kept: a day is summed again from its records as
// the boxes hold them, an order from the box's digest of it (OrderDigest::totals), a bill
// or other expense from its stored bytes (EncodedBill, EncodedPayment) or decoded when
// the box holds it so. followStore() takes each order still held in its stored bytes
// from the box's digest of it (made when the box was opened), and each bill and other
// expense from its bytes, on the thread pool, without decoding the record, and sums
// every day at once; what it needs only meanwhile is given back when it is done. A
// record given to putOrder() and the others is kept, as no box gives it again.
//
// The entries and the days' sums are kept in BulkMemory, taken from the system in large
// blocks ahead of the first reading and backed by the pool's threads meanwhile.
class AnalyticsLedger : public QObject {
    Q_OBJECT
public:
    explicit AnalyticsLedger(QObject *parent = nullptr);
    ~AnalyticsLedger() override;

    // A null record removes the key.
    void putOrder(const yurn::Key &key, std::shared_ptr<const Order> order);
    void putBill(const yurn::Key &key, std::shared_ptr<const Bill> bill);
    void putExpense(const yurn::Key &key, std::shared_ptr<const Payment> expense);
    void clear();

    // Reads "order_db", "bill_db" and "expense_db" whole, then follows their changes
    // (each change is applied, then changed() is emitted). False when they are not open.
    bool followStore();
    // followStore() unless the ledger follows the three boxes open now already (they
    // were opened again since, e.g. by a restore: read anew).
    bool ensureFollowing();

    // The ledger the analytics screens share, kept for the whole run (made on first use,
    // owned by the application).
    static AnalyticsLedger &shared();

    AnalyticsSummary summary(const ReportPeriod &period) const;
    // The "all time" period of the records held (see AnalyticsPeriod::allTime).
    ReportPeriod allTime(const QDateTime &now) const;

    std::size_t recordCount() const;

signals:
    void changed();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
