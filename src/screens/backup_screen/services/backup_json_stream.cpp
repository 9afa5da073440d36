#include "screens/backup_screen/services/backup_json_stream.h"
#include "models/json_text.h"
#include "models/stored_text.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <zlib.h>

#include "crypto/crc32.h"
#include "models/record_errors.h"
#include "screens/backup_screen/services/restore_bounds.h"

namespace {

// Records per piece: large enough that a piece's thread hand-over costs nothing next to
// its text, small enough that a few pieces in flight stay a few megabytes.
constexpr std::size_t kRun = 128;

// What a thread of the stream keeps from one piece to the next, so that a piece allocates
// nothing large: the text of a deflated piece (it can be a few megabytes, whose fresh
// pages would cost more to fault in than to fill), the deflated bytes before they are
// copied out at their size, and the compressor with its tables.
struct ThreadBuffers {
    std::string text;
    std::unique_ptr<char[]> out;
    std::size_t outSize = 0;
    z_stream z{};
    bool zReady = false;

    ~ThreadBuffers()
    {
        if (zReady)
            deflateEnd(&z);
    }
    char *outOf(std::size_t size)
    {
        if (outSize < size) {
            out.reset(new char[size]);
            outSize = size;
        }
        return out.get();
    }
    // The compressor ready for a new stream; null when it could not start.
    z_stream *compressor()
    {
        if (zReady)
            return deflateReset(&z) == Z_OK ? &z : nullptr;
        z = z_stream{};
        // The fastest level: the text is large and repetitive, so it still shrinks
        // several times over.
        zReady = deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        return zReady ? &z : nullptr;
    }
};

ThreadBuffers &threadBuffers()
{
    thread_local ThreadBuffers buffers;
    return buffers;
}

// The stored bytes of a run of records, read with few reads of the box file, kept from one
// run to the next on the thread.
struct RunBytes {
    std::vector<yurn::HeldValue> held;
    std::vector<yurn::HeldValue> loaded;
    std::vector<std::uint8_t> bytes;
};

// A record that has no JSON text, named: the record decoded once more to tell which.
template <class R>
[[noreturn]] void unwritable(const BackupRecord<R> &record, const std::exception &e)
{
    QString name;
    try {
        if (const auto r = record.read())
            name = RestoreBounds::nameOf(*r);
    } catch (const std::exception &) {
    }
    if (name.isEmpty())
        throw;
    throw BackupJsonStream::UnwritableRecord(
        name.toStdString() + " cannot be written: " + e.what(),
        name + QStringLiteral(" عددی دارد که در فایل پشتیبان نوشته نمی‌شود (بی‌نهایت یا نامعتبر). "
                              "این رکورد را باز کنید و عددهای آن را درست کنید، یا آن را حذف کنید؛ سپس دوباره پشتیبان بگیرید."));
}

// Records from..to of `records` into `text`, each after a comma but the first of all. A
// record held in its stored bytes is decoded and dropped once written, its text written
// straight into the piece; one of a kind StoredText writes is written from its bytes
// without being decoded (its bytes read with those of the whole run), and decoded only when
// they are not in the plain form.
template <class R>
void writeRun(const std::vector<BackupRecord<R>> &records, std::size_t from, std::size_t to, std::string &text)
{
    RunBytes *run = nullptr;
    std::size_t next = 0;
    if constexpr (StoredText::writes<R>) {
        thread_local RunBytes runBytes;
        run = &runBytes;
        run->held.clear();
        for (std::size_t i = from; i < to; ++i)
            if (records[i].isStoredBytes())
                run->held.push_back(records[i].held());
        if (!run->held.empty())
            yurn::loadHeldMany(run->held, run->bytes, run->loaded);
    }
    for (std::size_t i = from; i < to; ++i) {
        if (i > 0)
            text += ',';
        try {
            if constexpr (StoredText::writes<R>) {
                if (records[i].isStoredBytes()) {
                    const yurn::HeldValue &bytes = run->loaded[next++];
                    if (bytes.encoded && StoredText::append<R>(bytes.encoded, bytes.size, bytes.registry, text))
                        continue;
                }
            }
            JsonFields::TextFields(text).record(*records[i].read());
        } catch (const RecordFormatError &e) {
            unwritable(records[i], e);
        }
    }
    // A run of unusually large records leaves no large buffer behind.
    if (run && run->bytes.capacity() > (std::size_t(16) << 20))
        std::vector<std::uint8_t>().swap(run->bytes);
}

} // namespace

BackupJsonStream::BackupJsonStream(std::shared_ptr<const BackupSnapshot> snapshot, int threads, Form form)
    : m_snapshot(std::move(snapshot)), m_form(form)
{
    // Deflating on the same threads, the stream is all the archive's work: then every
    // core the machine has (up to eight) takes part.
    const int most = form == Form::deflated ? 8 : 4;
    const int count = threads > 0 ? threads : std::clamp(QThread::idealThreadCount(), 1, most);
    m_pool.setMaxThreadCount(count);
    m_window = std::size_t(count) * 2;

    const BackupSnapshot *s = m_snapshot.get();
    auto literal = [this](std::string text) {
        m_work.push_back([text = std::move(text)](Piece &, std::string &out) { out += text; });
    };
    auto section = [&](const char *key, const auto &records, bool first) {
        literal(std::string(first ? "{\"" : "],\"") + key + "\":[");
        for (std::size_t begin = 0; begin < records.size(); begin += kRun) {
            const std::size_t end = std::min(records.size(), begin + kRun);
            m_work.push_back([&records, begin, end](Piece &piece, std::string &text) {
                try {
                    writeRun(records, begin, end, text);
                } catch (const UnwritableRecord &e) {
                    piece.error = e.what();
                    piece.told = e.told();
                } catch (const std::exception &e) {
                    piece.error = e.what();
                }
                piece.records = end - begin;
            });
        }
    };
    section("orders", s->orders, true);
    section("bills", s->bills, false);
    section("items", s->items, false);
    section("wares", s->wares, false);
    section("customers", s->customers, false);
    section("notes", s->notes, false);
    section("expenses", s->expenses, false);
    literal("],\"databaseId\":" + JsonFields::dumpUtf8(JsonFields::text(s->databaseId)) + "}");
}

BackupJsonStream::~BackupJsonStream()
{
    for (QFuture<Piece> &f : m_pending)
        f.waitForFinished();
}

void BackupJsonStream::deflate(Piece &piece, const std::string &text)
{
    ThreadBuffers &buffers = threadBuffers();
    piece.textSize = text.size();
    piece.crc = yurn::crc32(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
    z_stream *z = buffers.compressor();
    if (!z) {
        piece.error = "the compressor could not start";
        return;
    }
    const std::size_t bound = deflateBound(z, uLong(text.size())) + 16;
    char *out = buffers.outOf(bound);
    z->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    z->avail_in = uInt(text.size());
    z->next_out = reinterpret_cast<Bytef *>(out);
    z->avail_out = uInt(bound);
    // Ended on a byte boundary without a last block, so the next piece follows on.
    const int result = ::deflate(z, Z_SYNC_FLUSH);
    if (result != Z_OK || z->avail_in != 0) {
        piece.error = "the compressor failed";
        return;
    }
    piece.text.assign(out, bound - z->avail_out);
}

void BackupJsonStream::fill()
{
    while (m_pending.size() < m_window && m_nextWork < m_work.size()) {
        if (m_form == Form::text) {
            m_pending.push_back(QtConcurrent::run(&m_pool, [work = m_work[m_nextWork++]] {
                Piece piece;
                work(piece, piece.text);
                return piece;
            }));
            continue;
        }
        m_pending.push_back(QtConcurrent::run(&m_pool, [work = m_work[m_nextWork++]] {
            Piece piece;
            std::string &text = threadBuffers().text;
            text.clear();
            work(piece, text);
            if (piece.error.empty())
                deflate(piece, text);
            return piece;
        }));
    }
}

bool BackupJsonStream::next(std::string &piece)
{
    fill();
    if (m_pending.empty())
        return false;
    Piece done = m_pending.front().result();
    m_pending.pop_front();
    fill();
    if (!done.told.isEmpty())
        throw UnwritableRecord(done.error, done.told);
    if (!done.error.empty())
        throw RecordFormatError(done.error);
    m_done += done.records;
    if (m_form == Form::deflated) {
        m_textCrc = std::uint32_t(crc32_combine(m_textCrc, done.crc, z_off_t(done.textSize)));
        m_textSize += done.textSize;
    }
    piece = std::move(done.text);
    return true;
}
