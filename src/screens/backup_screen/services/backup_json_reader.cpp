#include "screens/backup_screen/services/backup_json_reader.h"

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <deque>
#include <istream>
#include <streambuf>
#include <vector>

namespace {

// A read buffer over the pull.
class PullBuffer : public std::streambuf {
public:
    explicit PullBuffer(const BackupJsonReader::Pull &pull) : m_pull(pull), m_buffer(256 * 1024) {}

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const qint64 n = m_pull(m_buffer.data(), qint64(m_buffer.size()));
        if (n <= 0)
            return traits_type::eof();
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    const BackupJsonReader::Pull &m_pull;
    std::vector<char> m_buffer;
};

const char *const kSections[] = {"orders", "bills", "items", "wares", "customers", "notes", "expenses"};

// The events of the whole text: the top object and its lists are followed here; each
// record's events go to a tree builder of its own.
class Handler {
public:
    using Dom = nlohmann::detail::json_sax_dom_parser<JsonMap>;
    using string_t = JsonMap::string_t;
    using binary_t = JsonMap::binary_t;

    explicit Handler(const BackupJsonReader::Sink &sink) : m_sink(sink) {}

    QString databaseId;

    bool null()
    {
        if (m_record)
            return m_dom->null();
        if (m_depth == 1 && m_key == Key::section)
            return true; // an absent list
        if (m_depth == 1 && m_key == Key::databaseId)
            return true;
        return false;
    }
    bool boolean(bool v) { return m_record ? m_dom->boolean(v) : false; }
    bool number_integer(JsonMap::number_integer_t v) { return m_record ? m_dom->number_integer(v) : false; }
    bool number_unsigned(JsonMap::number_unsigned_t v) { return m_record ? m_dom->number_unsigned(v) : false; }
    bool number_float(JsonMap::number_float_t v, const string_t &s) { return m_record ? m_dom->number_float(v, s) : false; }
    bool string(string_t &v)
    {
        if (m_record)
            return m_dom->string(v);
        if (m_depth == 1 && m_key == Key::databaseId) {
            databaseId = QString::fromUtf8(v.data(), qsizetype(v.size()));
            return true;
        }
        return false;
    }
    bool binary(binary_t &) { return false; }

    bool start_object(std::size_t n)
    {
        if (m_record) {
            ++m_recordDepth;
            return m_dom->start_object(n);
        }
        if (m_depth == 0) {
            m_depth = 1;
            return true;
        }
        if (m_depth == 2) {
            m_tree = JsonMap();
            m_dom.emplace(m_tree);
            m_record = true;
            m_recordDepth = 1;
            return m_dom->start_object(n);
        }
        return false;
    }
    bool key(string_t &k)
    {
        if (m_record)
            return m_dom->key(k);
        if (m_depth != 1)
            return false;
        for (int i = 0; i < BackupJsonReader::sectionCount; ++i) {
            if (k == kSections[i]) {
                if (m_seen[i])
                    return false;
                m_seen[i] = true;
                m_section = BackupJsonReader::Section(i);
                m_key = Key::section;
                return true;
            }
        }
        if (k == "databaseId" && !m_seenId) {
            m_seenId = true;
            m_key = Key::databaseId;
            return true;
        }
        return false;
    }
    bool end_object()
    {
        if (m_record) {
            if (!m_dom->end_object())
                return false;
            if (--m_recordDepth > 0)
                return true;
            m_record = false;
            m_dom.reset();
            try {
                m_sink(m_section, m_tree);
            } catch (const std::exception &) {
                return false;
            }
            return true;
        }
        if (m_depth == 1) {
            m_depth = 0;
            return true;
        }
        return false;
    }
    bool start_array(std::size_t n)
    {
        if (m_record) {
            ++m_recordDepth;
            return m_dom->start_array(n);
        }
        if (m_depth == 1 && m_key == Key::section) {
            m_depth = 2;
            return true;
        }
        return false;
    }
    bool end_array()
    {
        if (m_record) {
            --m_recordDepth;
            return m_dom->end_array();
        }
        if (m_depth == 2) {
            m_depth = 1;
            m_key = Key::none;
            return true;
        }
        return false;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    enum class Key { none, section, databaseId };
    const BackupJsonReader::Sink &m_sink;
    int m_depth = 0;
    Key m_key = Key::none;
    BackupJsonReader::Section m_section = BackupJsonReader::orders;
    bool m_seen[BackupJsonReader::sectionCount] = {};
    bool m_seenId = false;
    bool m_record = false;
    int m_recordDepth = 0;
    JsonMap m_tree;
    std::optional<Dom> m_dom;
};

} // namespace

bool BackupJsonReader::read(const Pull &pull, const Sink &sink, QString *databaseId)
{
    PullBuffer buffer(pull);
    std::istream in(&buffer);
    Handler handler(sink);
    // A parse error comes back as false through the handler, never as an exception.
    if (!JsonMap::sax_parse(in, &handler, JsonMap::input_format_t::json, true))
        return false;
    if (databaseId)
        *databaseId = handler.databaseId;
    return true;
}

namespace {

// Records of one list, built from their trees on a worker.
struct Trees {
    BackupJsonReader::Section section = BackupJsonReader::orders;
    std::vector<JsonMap> trees;
};

template <class R>
void buildAll(QList<R> &out, std::vector<JsonMap> &trees)
{
    out.reserve(qsizetype(trees.size()));
    for (JsonMap &tree : trees) {
        out.append(R::fromMap(tree));
        tree = JsonMap();
    }
}

BackupJsonReader::Batch build(Trees batch)
{
    BackupJsonReader::Batch b;
    b.section = batch.section;
    try {
        switch (batch.section) {
        case BackupJsonReader::orders: buildAll(b.orders, batch.trees); break;
        case BackupJsonReader::bills: buildAll(b.bills, batch.trees); break;
        case BackupJsonReader::items: buildAll(b.items, batch.trees); break;
        case BackupJsonReader::wares: buildAll(b.wares, batch.trees); break;
        case BackupJsonReader::customers: buildAll(b.customers, batch.trees); break;
        case BackupJsonReader::notes: buildAll(b.notes, batch.trees); break;
        case BackupJsonReader::expenses: buildAll(b.expenses, batch.trees); break;
        case BackupJsonReader::sectionCount: break;
        }
    } catch (const std::exception &) {
        b.failed = true;
    }
    return b;
}

constexpr std::size_t kBatch = 128;

} // namespace

bool BackupJsonReader::readBatches(const Pull &pull, const BatchSink &batchSink, QString *databaseId)
{
    bool failed = false;
    QThreadPool pool;
    const int threads = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
    pool.setMaxThreadCount(threads);
    std::deque<QFuture<Batch>> pending;
    const auto take = [&] {
        Batch b = pending.front().result();
        pending.pop_front();
        failed = failed || b.failed;
        if (!failed)
            batchSink(b);
    };
    // After a failure the rest is only drained, not handed on.
    const auto drain = [&] {
        while (!pending.empty()) {
            pending.front().waitForFinished();
            pending.pop_front();
        }
    };
    Trees batch;
    const auto send = [&] {
        if (batch.trees.empty())
            return;
        while (pending.size() >= std::size_t(threads) * 2)
            take();
        pending.push_back(QtConcurrent::run(&pool, &build, std::move(batch)));
        batch = Trees();
    };
    const Sink sink = [&](Section section, JsonMap &record) {
        if (section != batch.section || batch.trees.size() >= kBatch) {
            send();
            batch.section = section;
        }
        batch.trees.push_back(std::move(record));
    };
    bool read = false;
    try {
        read = BackupJsonReader::read(pull, sink, databaseId);
        send();
        while (!pending.empty())
            take();
    } catch (...) {
        drain();
        throw;
    }
    return read && !failed;
}

std::optional<DB> BackupJsonReader::read(const Pull &pull)
{
    DB db;
    QList<User> customerList;
    QList<Note> noteList;
    QList<Payment> expenseList;
    const bool read = readBatches(
        pull,
        [&](Batch &b) {
            db.orders.append(std::move(b.orders));
            db.bills.append(std::move(b.bills));
            db.items.append(std::move(b.items));
            db.wares.append(std::move(b.wares));
            customerList.append(std::move(b.customers));
            noteList.append(std::move(b.notes));
            expenseList.append(std::move(b.expenses));
        },
        &db.databaseId);
    if (!read)
        return std::nullopt;
    db.customers = customerList;
    db.notes = noteList;
    db.expenses = expenseList;
    return db;
}
