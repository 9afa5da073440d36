#include "screens/backup_screen/services/restore_selection.h"

#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "constants/utils.h"
#include "services/yurn_boxes.h"

#include <array>

namespace {

QString withTime(const DateTime &d) { return JalaliTools::formatDateTime(DateTimes::toQDateTime(d).toLocalTime()); }

QString withTime(const std::optional<DateTime> &d) { return d ? withTime(*d) : QString(); }

std::optional<QDateTime> q(const DateTime &d) { return DateTimes::toQDateTime(d); }
std::optional<QDateTime> q(const std::optional<DateTime> &d)
{
    return d ? std::optional<QDateTime>(DateTimes::toQDateTime(*d)) : std::nullopt;
}

QString money(double v) { return utils::addSeparator(v); }

RestoreSelection::Row rowOf(const RawWare &r)
{
    return {r.wareId, r.wareName, QStringLiteral("قیمت: ") + money(r.cost),
            QStringLiteral("آخرین ویرایش: ") + withTime(r.modifiedDate), q(r.modifiedDate)};
}
RestoreSelection::Row rowOf(const Item &r)
{
    return {r.itemId, r.itemName, QStringLiteral("قیمت: ") + money(r.sale),
            QStringLiteral("آخرین ویرایش: ") + withTime(r.modifiedDate), q(r.modifiedDate)};
}
RestoreSelection::Row rowOf(const User &r)
{
    QStringList phones{r.phone.value_or(QString())};
    phones += r.phoneNumbers.value_or(QStringList());
    return {r.userId, r.fullName(), QStringLiteral("تلفن: ") + utils::showPhones(phones),
            QStringLiteral("آخرین ویرایش: ") + withTime(r.modifiedDate), q(r.modifiedDate)};
}
RestoreSelection::Row rowOf(const Bill &r)
{
    return {r.billId, QStringLiteral("فاکتور ") + utils::toPersianDigits(QString::number(r.billNumber.value_or(0))),
            QStringLiteral("تاریخ: ")
                + (r.modifiedDate ? JalaliTools::formatWords(DateTimes::toQDateTime(*r.modifiedDate).toLocalTime().date())
                                  : QString()),
            QStringLiteral("مبلغ: ") + money(r.payable()), q(r.modifiedDate)};
}
RestoreSelection::Row rowOf(const Order &r)
{
    return {r.orderId, QStringLiteral("شماره سفارش ") + utils::toPersianDigits(QString::number(r.billNumber.value_or(0))),
            QStringLiteral("تاریخ: ") + withTime(r.modifiedDate), QStringLiteral("مبلغ : ") + money(r.itemsSum()),
            q(r.modifiedDate)};
}
RestoreSelection::Row rowOf(const Payment &r)
{
    return {r.paymentId, QStringLiteral("نحوه پرداخت:") + r.method.value_or(QString()),
            QStringLiteral("تاریخ: ") + withTime(r.deliveryDate), QStringLiteral("مبلغ: ") + money(r.amount),
            q(r.chequeDate)};
}
RestoreSelection::Row rowOf(const Note &r)
{
    return {r.noteId.value_or(QString()), r.title, r.subTitle,
            QStringLiteral("تاریخ ثبت: ") + withTime(r.registrationDate), q(r.registrationDate)};
}

// The stored record's date that "only newer" compares, when a record of the id is stored.
template <class R>
std::optional<std::optional<QDateTime>> storedDate(yurn::Box<R> box, const QString &id)
{
    if (id.isEmpty() || id.toUtf8().size() > 255)
        return std::nullopt;
    const auto r = box.get(id.toStdString());
    if (!r)
        return std::nullopt;
    return rowOf(*r).date;
}

std::optional<std::optional<QDateTime>> storedDateOf(RestoreSelection::Kind kind, const QString &id)
{
    switch (kind) {
    case RestoreSelection::wares: return storedDate(YurnBoxes::getRawWare(), id);
    case RestoreSelection::items: return storedDate(YurnBoxes::getItem(), id);
    case RestoreSelection::customers: return storedDate(YurnBoxes::getCustomers(), id);
    case RestoreSelection::bills: return storedDate(YurnBoxes::getBills(), id);
    case RestoreSelection::orders: return storedDate(YurnBoxes::getOrders(), id);
    case RestoreSelection::expenses: return storedDate(YurnBoxes::getExpenses(), id);
    case RestoreSelection::notes: return storedDate(YurnBoxes::getNotes(), id);
    }
    return std::nullopt;
}

// Whether a record of the id is stored (decodes nothing).
bool isStored(RestoreSelection::Kind kind, const QString &id)
{
    const QByteArray key = id.toUtf8();
    if (key.isEmpty() || key.size() > 255)
        return false;
    const std::string k = key.toStdString();
    switch (kind) {
    case RestoreSelection::wares: return YurnBoxes::getRawWare().containsKey(k);
    case RestoreSelection::items: return YurnBoxes::getItem().containsKey(k);
    case RestoreSelection::customers: return YurnBoxes::getCustomers().containsKey(k);
    case RestoreSelection::bills: return YurnBoxes::getBills().containsKey(k);
    case RestoreSelection::orders: return YurnBoxes::getOrders().containsKey(k);
    case RestoreSelection::expenses: return YurnBoxes::getExpenses().containsKey(k);
    case RestoreSelection::notes: return YurnBoxes::getNotes().containsKey(k);
    }
    return false;
}

template <class R>
QList<RestoreSelection::Row> rowsOf(const QList<R> &list)
{
    QList<RestoreSelection::Row> out;
    out.reserve(list.size());
    for (const R &r : list)
        out << rowOf(r);
    return out;
}

template <class R>
QList<R> chosenOf(const QList<R> &list, const QHash<QString, bool> &chosen)
{
    QList<R> out;
    for (const R &r : list)
        if (chosen.value(rowOf(r).id, false))
            out << r;
    return out;
}

} // namespace

QString RestoreSelection::tabTitle(Kind kind)
{
    switch (kind) {
    case wares: return QStringLiteral("کالاها");
    case items: return QStringLiteral("آیتم ها");
    case customers: return QStringLiteral("مشتریها");
    case bills: return QStringLiteral("فاکتورها");
    case orders: return QStringLiteral("سفارشات");
    case expenses: return QStringLiteral("متفرقه");
    case notes: return QStringLiteral("یادداشت ها");
    }
    return QString();
}

QString RestoreSelection::kindLabel(Kind kind)
{
    switch (kind) {
    case wares: return QStringLiteral("کالاها");
    case items: return QStringLiteral("آیتمها");
    case customers: return QStringLiteral("مشتریها");
    case bills: return QStringLiteral("فاکتورها");
    case orders: return QStringLiteral("سفارشات");
    case expenses: return QStringLiteral("متفرقه");
    case notes: return QStringLiteral("یادداشت ها");
    }
    return QString();
}

namespace {

RestoreSelection::Kind kindOf(BackupJsonReader::Section section)
{
    switch (section) {
    case BackupJsonReader::orders: return RestoreSelection::orders;
    case BackupJsonReader::bills: return RestoreSelection::bills;
    case BackupJsonReader::items: return RestoreSelection::items;
    case BackupJsonReader::wares: return RestoreSelection::wares;
    case BackupJsonReader::customers: return RestoreSelection::customers;
    case BackupJsonReader::notes: return RestoreSelection::notes;
    case BackupJsonReader::expenses: return RestoreSelection::expenses;
    case BackupJsonReader::sectionCount: break;
    }
    return RestoreSelection::wares;
}

template <class R>
void appendRows(QList<RestoreSelection::Row> &to, const QList<R> &list)
{
    for (const R &r : list)
        to << rowOf(r);
}

} // namespace

std::shared_ptr<RestoreSelection::Preview> RestoreSelection::readPreview(const QString &path,
                                                                         const LoadBackupTools::Limits &limits)
{
    auto preview = std::make_shared<Preview>();
    const auto visit = [&](BackupJsonReader::Batch &b) {
        QList<Row> &rows = preview->rows[kindOf(b.section)];
        appendRows(rows, b.orders);
        appendRows(rows, b.bills);
        appendRows(rows, b.items);
        appendRows(rows, b.wares);
        appendRows(rows, b.customers);
        appendRows(rows, b.notes);
        appendRows(rows, b.expenses);
    };
    LoadBackupTools::ScanResult scanned = LoadBackupTools::scan(path, visit, limits);
    preview->ok = scanned.ok;
    preview->error = scanned.error;
    preview->detail = scanned.detail;
    if (!scanned.ok) {
        for (QList<Row> &rows : preview->rows)
            rows.clear();
        return preview;
    }
    if (scanned.db) {
        // An unusual text, read whole: its container is held and its rows made from it.
        preview->held = std::move(scanned.db);
        return preview;
    }
    for (QList<Row> &rows : preview->rows)
        rows.squeeze();
    preview->source = scanned.source;
    return preview;
}

void RestoreSelection::setPreview(Preview preview)
{
    if (preview.held) {
        setBackup(*preview.held);
        return;
    }
    clear();
    if (!preview.ok || !preview.source)
        return;
    m_source = preview.source;
    for (int k = 0; k < kindCount; ++k) {
        m_rows[k] = std::move(preview.rows[k]);
        m_chosen[k].reserve(m_rows[k].size());
        for (const Row &r : m_rows[k])
            m_chosen[k].insert(r.id, true);
    }
    markStored();
}

LoadBackupTools::Choose RestoreSelection::chooser() const
{
    auto chosen = std::make_shared<std::array<QHash<QString, bool>, kindCount>>();
    for (int k = 0; k < kindCount; ++k)
        (*chosen)[k] = m_chosen[k];
    return [chosen](BackupJsonReader::Section section, const QString &id) {
        return (*chosen)[kindOf(section)].value(id, false);
    };
}

void RestoreSelection::clear()
{
    m_backup.reset();
    m_source.reset();
    for (int k = 0; k < kindCount; ++k) {
        m_rows[k].clear();
        m_chosen[k].clear();
    }
}

void RestoreSelection::setBackup(const DB &db)
{
    clear();
    m_backup = db;
    m_rows[wares] = rowsOf(db.wares);
    m_rows[items] = rowsOf(db.items);
    m_rows[customers] = rowsOf(db.customers.value_or(QList<User>()));
    m_rows[bills] = rowsOf(db.bills);
    m_rows[orders] = rowsOf(db.orders);
    m_rows[expenses] = rowsOf(db.expenses.value_or(QList<Payment>()));
    m_rows[notes] = rowsOf(db.notes.value_or(QList<Note>()));
    for (int k = 0; k < kindCount; ++k)
        for (const Row &r : m_rows[k])
            m_chosen[k].insert(r.id, true);
    markStored();
}

void RestoreSelection::markStored()
{
    for (int k = 0; k < kindCount; ++k)
        for (Row &r : m_rows[k])
            r.exists = isStored(Kind(k), r.id);
}

void RestoreSelection::applyFilter(Kind kind)
{
    QHash<QString, bool> &chosen = m_chosen[kind];
    if (!filterEnabled) {
        for (const Row &r : m_rows[kind])
            chosen.insert(r.id, true);
        return;
    }
    if (onlyNew) {
        for (const Row &r : m_rows[kind])
            chosen.insert(r.id, !isStored(kind, r.id));
    } else if (onlyNewer) {
        const QDateTime now = Clock::now();
        for (const Row &r : m_rows[kind]) {
            const auto stored = storedDateOf(kind, r.id);
            bool pick = true;
            if (stored && *stored)
                pick = **stored < r.date.value_or(now);
            chosen.insert(r.id, pick);
        }
    }
}

bool RestoreSelection::isChosen(Kind kind, const QString &id) const { return m_chosen[kind].value(id, true); }

void RestoreSelection::setChosen(Kind kind, const QString &id, bool chosen) { m_chosen[kind].insert(id, chosen); }

void RestoreSelection::setAllChosen(Kind kind, bool chosen)
{
    for (const Row &r : m_rows[kind])
        m_chosen[kind].insert(r.id, chosen);
}

bool RestoreSelection::allChosen(Kind kind) const
{
    for (const Row &r : m_rows[kind])
        if (!isChosen(kind, r.id))
            return false;
    return true;
}

int RestoreSelection::chosenCount(Kind kind) const
{
    int n = 0;
    for (const Row &r : m_rows[kind])
        n += isChosen(kind, r.id) ? 1 : 0;
    return n;
}

DB RestoreSelection::chosenContainer() const
{
    DB out;
    if (m_source) {
        // Read again from the file, the chosen records only.
        const LoadBackupTools::Choose choose = chooser();
        QList<User> customers;
        QList<Note> notes;
        QList<Payment> expenses;
        const auto visit = [&](BackupJsonReader::Batch &b) {
            const auto take = [&](auto &to, const auto &list) {
                for (const auto &r : list)
                    if (choose(b.section, rowOf(r).id))
                        to << r;
            };
            take(out.orders, b.orders);
            take(out.bills, b.bills);
            take(out.items, b.items);
            take(out.wares, b.wares);
            take(customers, b.customers);
            take(notes, b.notes);
            take(expenses, b.expenses);
        };
        if (!LoadBackupTools::scan(m_source->path, visit).ok)
            return DB();
        out.customers = customers;
        out.notes = notes;
        out.expenses = expenses;
        return out;
    }
    if (!m_backup)
        return out;
    const DB &db = *m_backup;
    out.databaseId = db.databaseId;
    out.wares = chosenOf(db.wares, m_chosen[wares]);
    out.items = chosenOf(db.items, m_chosen[items]);
    out.bills = chosenOf(db.bills, m_chosen[bills]);
    out.orders = chosenOf(db.orders, m_chosen[orders]);
    out.customers = db.customers ? std::optional(chosenOf(*db.customers, m_chosen[customers])) : std::nullopt;
    out.expenses = db.expenses ? std::optional(chosenOf(*db.expenses, m_chosen[expenses])) : std::nullopt;
    out.notes = db.notes ? std::optional(chosenOf(*db.notes, m_chosen[notes])) : std::nullopt;
    return out;
}
