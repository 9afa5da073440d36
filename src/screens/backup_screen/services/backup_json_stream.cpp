#include "screens/backup_screen/services/backup_json_stream.h"
#include "models/json_text.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <zlib.h>

#include "models/record_errors.h"

namespace {

// Records per piece: large enough that a piece's thread hand-over costs nothing next to
// its text, small enough that a few pieces in flight stay a few megabytes.
constexpr std::size_t kRun = 128;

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
        m_work.push_back([text = std::move(text)] { return Piece{text, {}, 0}; });
    };
    auto section = [&](const char *key, const auto &records, bool first) {
        literal(std::string(first ? "{\"" : "],\"") + key + "\":[");
        for (std::size_t begin = 0; begin < records.size(); begin += kRun) {
            const std::size_t end = std::min(records.size(), begin + kRun);
            m_work.push_back([&records, begin, end] {
                Piece piece;
                try {
                    for (std::size_t i = begin; i < end; ++i) {
                        if (i > 0)
                            piece.text += ',';
                        // A record held in its stored bytes is decoded here and
                        // dropped once written; its text is written straight into the
                        // piece, with the bytes of its JSON map's text.
                        JsonFields::TextFields(piece.text).record(*records[i].read());
                    }
                } catch (const std::exception &e) {
                    piece.error = e.what();
                }
                piece.records = end - begin;
                return piece;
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

void BackupJsonStream::deflate(Piece &piece)
{
    piece.textSize = piece.text.size();
    piece.crc = std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef *>(piece.text.data()), piece.text.size()));
    z_stream z{};
    // The fastest level: the text is large and repetitive, so it still shrinks several
    // times over.
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        piece.error = "the compressor could not start";
        return;
    }
    std::string out(deflateBound(&z, uLong(piece.text.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef *>(piece.text.data());
    z.avail_in = uInt(piece.text.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    // Ended on a byte boundary without a last block, so the next piece follows on.
    const int result = ::deflate(&z, Z_SYNC_FLUSH);
    const std::size_t written = out.size() - z.avail_out;
    deflateEnd(&z);
    if (result != Z_OK || z.avail_in != 0) {
        piece.error = "the compressor failed";
        return;
    }
    out.resize(written);
    piece.text = std::move(out);
}

void BackupJsonStream::fill()
{
    while (m_pending.size() < m_window && m_nextWork < m_work.size()) {
        if (m_form == Form::text) {
            m_pending.push_back(QtConcurrent::run(&m_pool, m_work[m_nextWork++]));
            continue;
        }
        m_pending.push_back(QtConcurrent::run(&m_pool, [work = m_work[m_nextWork++]] {
            Piece piece = work();
            if (piece.error.empty())
                deflate(piece);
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
