#include "screens/backup_screen/services/backup_json_reader.h"

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <istream>
#include <streambuf>
#include <vector>

#include "models/json_guard.h"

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
            if (++m_recordDepth > int(JsonGuard::maxDepth))
                return false;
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
            if (++m_recordDepth > int(JsonGuard::maxDepth))
                return false;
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

JsonGuard::Damage BackupJsonReader::damageOf(const Pull &pull)
{
    PullBuffer buffer(pull);
    std::istream in(&buffer);
    return JsonGuard::damageOf(in);
}

namespace {

// The texts of some records of one list, parsed and built on a worker.
struct Texts {
    BackupJsonReader::Section section = BackupJsonReader::orders;
    std::vector<std::string> texts;
    qint64 bytes = 0;
    int skipped = 0; // records cut for their size before this batch's last one
};

template <class R>
void buildAll(QList<R> &out, std::vector<std::string> &texts, int &skipped)
{
    out.reserve(qsizetype(texts.size()));
    for (std::string &text : texts) {
        // Checked on its bytes before a tree is made: too deep refuses the file, a list
        // too long for any real record skips the record.
        if (const auto over = JsonGuard::exceeded(text, BackupJsonReader::recordLimits)) {
            if (*over == JsonGuard::LimitError::Kind::depth)
                throw JsonGuard::LimitError(*over, BackupJsonReader::recordLimits);
            ++skipped;
            std::string().swap(text);
            continue;
        }
        const JsonMap tree = JsonMap::parse(text, nullptr, false);
        if (!tree.is_object())
            throw std::runtime_error("not a record");
        out.append(R::fromMap(tree));
        std::string().swap(text);
    }
}

BackupJsonReader::Batch build(Texts batch)
{
    BackupJsonReader::Batch b;
    b.section = batch.section;
    b.bytes = batch.bytes;
    b.skipped = batch.skipped;
    try {
        switch (batch.section) {
        case BackupJsonReader::orders: buildAll(b.orders, batch.texts, b.skipped); break;
        case BackupJsonReader::bills: buildAll(b.bills, batch.texts, b.skipped); break;
        case BackupJsonReader::items: buildAll(b.items, batch.texts, b.skipped); break;
        case BackupJsonReader::wares: buildAll(b.wares, batch.texts, b.skipped); break;
        case BackupJsonReader::customers: buildAll(b.customers, batch.texts, b.skipped); break;
        case BackupJsonReader::notes: buildAll(b.notes, batch.texts, b.skipped); break;
        case BackupJsonReader::expenses: buildAll(b.expenses, batch.texts, b.skipped); break;
        case BackupJsonReader::sectionCount: break;
        }
    } catch (const JsonGuard::LimitError &) {
        b.failed = b.refused = true;
    } catch (const std::exception &) {
        b.failed = true;
    }
    return b;
}

// Cuts the text of a container into the texts of its records, checking the frame around
// them on the way: one object whose keys are the seven lists and "databaseId", each at
// most once, every list null or a list of objects, the id null or a string, and nothing
// after the object but blanks. A record's text is found by its braces and quotes alone;
// the worker that parses it checks the rest. Anything else stops it (false), and the
// caller reads the text another way. A record nested deeper than JsonGuard allows
// refuses the whole text (JsonGuard::LimitError); one larger than the record limit is
// read through without being kept and handed on as skipped.
class RecordSplitter {
public:
    using Emit = std::function<void(BackupJsonReader::Section, std::string &&)>;
    using Skip = std::function<void()>;

    RecordSplitter(const BackupJsonReader::Pull &pull, const Emit &hand, const Skip &skip)
        : m_pull(pull), m_emit(hand), m_skip(skip), m_buffer(256 * 1024)
    {
    }

    bool run(QString *databaseId)
    {
        if (!blanks() || !take('{') || !blanks())
            return false;
        if (peek() == '}') {
            ++m_at;
            return end();
        }
        bool seen[BackupJsonReader::sectionCount] = {};
        bool seenId = false;
        for (;;) {
            std::string key;
            if (!plainString(key) || !blanks() || !take(':') || !blanks())
                return false;
            int section = -1;
            for (int i = 0; i < BackupJsonReader::sectionCount; ++i)
                if (key == kSections[i])
                    section = i;
            if (section >= 0) {
                if (seen[section] || !list(BackupJsonReader::Section(section)))
                    return false;
                seen[section] = true;
            } else if (key == "databaseId" && !seenId) {
                seenId = true;
                if (!idValue(databaseId))
                    return false;
            } else {
                return false;
            }
            if (!blanks())
                return false;
            const int c = next();
            if (c == '}')
                return end();
            if (c != ',' || !blanks())
                return false;
        }
    }

private:
    enum class Cut { record, skipped, broken };

    bool fill()
    {
        const qint64 n = m_pull(m_buffer.data(), qint64(m_buffer.size()));
        if (n <= 0)
            return false;
        m_at = m_buffer.data();
        m_end = m_at + n;
        return true;
    }
    int peek()
    {
        if (m_at == m_end && !fill())
            return -1;
        return static_cast<unsigned char>(*m_at);
    }
    int next()
    {
        const int c = peek();
        if (c >= 0)
            ++m_at;
        return c;
    }
    bool take(char c) { return next() == static_cast<unsigned char>(c); }
    bool word(const char *w)
    {
        for (; *w; ++w)
            if (!take(*w))
                return false;
        return true;
    }
    // Skips blanks; false only at the end of the text.
    bool blanks()
    {
        for (;;) {
            const int c = peek();
            if (c < 0)
                return false;
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return true;
            ++m_at;
        }
    }
    // Only blanks are left.
    bool end() { return !blanks(); }
    // A string without escapes or control characters (the keys of the frame).
    bool plainString(std::string &out)
    {
        if (!take('"'))
            return false;
        for (;;) {
            const int c = next();
            if (c < 0x20 || c == '\\')
                return false;
            if (c == '"')
                return true;
            out.push_back(char(c));
            if (out.size() > 64)
                return false;
        }
    }
    // null or a string, parsed by the JSON parser itself.
    bool idValue(QString *databaseId)
    {
        if (peek() == 'n')
            return word("null");
        std::string raw;
        if (!take('"'))
            return false;
        raw.push_back('"');
        bool escaped = false;
        for (;;) {
            const int c = next();
            if (c < 0 || raw.size() > 4096)
                return false;
            raw.push_back(char(c));
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                break;
        }
        const JsonMap id = JsonMap::parse(raw, nullptr, false);
        if (!id.is_string())
            return false;
        if (databaseId) {
            const std::string &text = id.get_ref<const std::string &>();
            *databaseId = QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
        return true;
    }
    bool list(BackupJsonReader::Section section)
    {
        if (peek() == 'n')
            return word("null");
        if (!take('[') || !blanks())
            return false;
        if (peek() == ']') {
            ++m_at;
            return true;
        }
        for (;;) {
            if (peek() != '{')
                return false;
            std::string text;
            const Cut cut = record(text);
            if (cut == Cut::broken)
                return false;
            if (cut == Cut::skipped)
                m_skip();
            else
                m_emit(section, std::move(text));
            if (!blanks())
                return false;
            const int c = next();
            if (c == ']')
                return true;
            if (c != ',' || !blanks())
                return false;
        }
    }
    // The text of one record, from its "{" to the brace that closes it; past the record
    // limit the rest is only read through.
    Cut record(std::string &out)
    {
        const std::size_t maxRecord = BackupJsonReader::recordLimits.maxBytes;
        std::size_t depth = 0;
        JsonGuard::StringScan strings;
        bool skipping = false;
        for (;;) {
            if (m_at == m_end && !fill())
                return Cut::broken;
            const char *p = m_at;
            for (; p < m_end; ++p) {
                const char c = *p;
                if (strings.take(c))
                    continue;
                if (c == '{' || c == '[') {
                    if (++depth > BackupJsonReader::recordLimits.maxDepth)
                        throw JsonGuard::LimitError(JsonGuard::LimitError::Kind::depth, BackupJsonReader::recordLimits);
                } else if ((c == '}' || c == ']') && --depth == 0) {
                    if (!skipping)
                        out.append(m_at, std::size_t(p + 1 - m_at));
                    m_at = p + 1;
                    if (skipping || out.size() > maxRecord) {
                        std::string().swap(out);
                        return Cut::skipped;
                    }
                    return Cut::record;
                }
            }
            if (!skipping)
                out.append(m_at, std::size_t(m_end - m_at));
            m_at = m_end;
            if (!skipping && out.size() > maxRecord) {
                skipping = true;
                std::string().swap(out);
            }
        }
    }

    const BackupJsonReader::Pull &m_pull;
    const Emit &m_emit;
    const Skip &m_skip;
    std::vector<char> m_buffer;
    const char *m_at = nullptr;
    const char *m_end = nullptr;
};

// A batch ends at a count of records or at a size of their text: the records of a
// two-year store are large, and every batch in flight is held decoded.
constexpr std::size_t kBatch = 128;
constexpr qint64 kBatchBytes = 256 * 1024;
// The text of the batches being built at once, beyond a single one.
constexpr qint64 kInFlightBytes = qint64(24) << 20;

} // namespace

bool BackupJsonReader::readBatches(const Pull &pull, const BatchSink &batchSink, QString *databaseId)
{
    bool failed = false;
    bool refused = false;
    QThreadPool pool;
    const int threads = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
    pool.setMaxThreadCount(threads);
    std::deque<QFuture<Batch>> pending;
    // The text of the batches in flight: a few records near the record limit would
    // otherwise be held decoded at once.
    std::deque<qint64> pendingBytes;
    qint64 inFlight = 0;
    const auto take = [&] {
        Batch b = pending.front().result();
        pending.pop_front();
        inFlight -= pendingBytes.front();
        pendingBytes.pop_front();
        failed = failed || b.failed;
        refused = refused || b.refused;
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
    Texts batch;
    const auto send = [&] {
        if (batch.texts.empty() && batch.skipped == 0)
            return;
        while (pending.size() >= std::size_t(threads) * 2 || (!pending.empty() && inFlight + batch.bytes > kInFlightBytes))
            take();
        inFlight += batch.bytes;
        pendingBytes.push_back(batch.bytes);
        pending.push_back(QtConcurrent::run(&pool, &build, std::move(batch)));
        batch = Texts();
    };
    const RecordSplitter::Emit hand = [&](Section section, std::string &&text) {
        if (section != batch.section || batch.texts.size() >= kBatch || batch.bytes >= kBatchBytes) {
            send();
            batch.section = section;
        }
        batch.bytes += qint64(text.size());
        batch.texts.push_back(std::move(text));
    };
    const RecordSplitter::Skip skip = [&] { ++batch.skipped; };
    bool read = false;
    try {
        read = RecordSplitter(pull, hand, skip).run(databaseId) && !failed;
        send();
        while (!pending.empty())
            take();
    } catch (...) {
        drain();
        throw;
    }
    if (refused)
        throw JsonGuard::LimitError(JsonGuard::LimitError::Kind::depth, recordLimits);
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
