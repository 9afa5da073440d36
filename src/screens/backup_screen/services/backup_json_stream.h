#pragma once

#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <QFuture>

#include "models/record_errors.h"
#include "screens/backup_screen/services/backup_snapshot.h"

// The JSON text of a backup container, made piece by piece, with the same bytes as
// DB::toJson gives for the same records:
//
//   {"orders":[...],"bills":[...],"items":[...],"wares":[...],"customers":[...],
//    "notes":[...],"expenses":[...],"databaseId":"..."}
//
// Runs of records are turned into text on a few threads of the stream's own, a bounded
// number of runs ahead of the reader, so the memory in use stays near the size of those
// runs whatever the size of the store. Read it on one thread:
//
//   BackupJsonStream stream(snapshot);
//   std::string piece;
//   while (stream.next(piece)) write(piece);
//
// A record that has no JSON text (a number that is not finite) stops the stream:
// next() throws UnwritableRecord, which names the record.
//
// Made with `Form::deflated`, each piece is deflated on the thread that made its text
// (raw deflate at the fastest level, ended by a sync flush), so the pieces in their
// order are one deflate stream of the whole text once finalBlock() follows them; the
// text's size and CRC-32 are summed up as the pieces are handed out.
class BackupJsonStream {
public:
    // A record the stream cannot write: what() names it and the failure in English,
    // told() in Persian for the person, who can then find and mend that record.
    class UnwritableRecord : public RecordFormatError {
    public:
        UnwritableRecord(const std::string &what, QString told) : RecordFormatError(what), m_told(std::move(told)) {}
        const QString &told() const { return m_told; }

    private:
        QString m_told;
    };

    enum class Form { text, deflated };
    // `threads` 0: as the machine has cores, up to four (eight for Form::deflated).
    explicit BackupJsonStream(std::shared_ptr<const BackupSnapshot> snapshot, int threads = 0,
                              Form form = Form::text);
    ~BackupJsonStream();
    BackupJsonStream(const BackupJsonStream &) = delete;
    BackupJsonStream &operator=(const BackupJsonStream &) = delete;

    // The next piece into `piece` (replacing its content); false at the end.
    bool next(std::string &piece);

    // Records turned into text and handed out so far, and in all.
    std::size_t recordsDone() const { return m_done; }
    std::size_t recordCount() const { return m_snapshot->recordCount(); }

    // Form::deflated: the size and CRC-32 of the text handed out so far, and the bytes
    // that end the deflate stream (an empty last block).
    std::uint64_t textSize() const { return m_textSize; }
    std::uint32_t textCrc() const { return m_textCrc; }
    static std::string finalBlock() { return std::string("\x03\x00", 2); }

private:
    struct Piece {
        std::string text;
        std::string error;
        QString told; // the record that could not be written, for the person
        std::size_t records = 0;
        std::uint32_t crc = 0;      // Form::deflated: of the text before deflating
        std::uint64_t textSize = 0; // Form::deflated: the text's size
    };
    // Deflates `text` into the piece, with its size and CRC-32.
    static void deflate(Piece &piece, const std::string &text);
    void fill();

    std::shared_ptr<const BackupSnapshot> m_snapshot;
    // Each writes its part of the text into the string, failures into the piece.
    std::vector<std::function<void(Piece &, std::string &)>> m_work;
    std::size_t m_nextWork = 0;
    std::deque<QFuture<Piece>> m_pending;
    std::size_t m_window;
    std::size_t m_done = 0;
    Form m_form;
    std::uint64_t m_textSize = 0;
    std::uint32_t m_textCrc = 0;
    QThreadPool m_pool;
};
