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
// other expense or income it keeps the record's last contribution (its day and what it
// adds to every figure), and for each day the sums of that day's contributions. A put or
// a delete takes the record's old contribution out and puts the new one in, and only the
// days touched are summed again; a period's figures are then a sum over its days.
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
// followStore() takes what it needs of each order still held in its stored bytes from
// the box's digest of it (OrderDigest::totals, made when the box was opened), and of each
// bill and other expense from its bytes (EncodedBill, EncodedPayment; an order whose
// digest has no totals from its bytes too, EncodedOrder), on the thread pool, without
// decoding the record; such a record is read whole from the box only when a
// record-by-record period asks for it.
//
// The entries and the days' sums are kept in BulkMemory. A large store's are tens of
// megabytes, whose first touch (memory fresh from the system) cost more than the
// reading and summing: the memory is taken ahead, before the boxes are read and before
// many days are summed again, and backed by the pool's threads meanwhile.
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
