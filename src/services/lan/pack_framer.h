#pragma once

// PackFramer cuts the byte stream of one LAN connection into envelopes.
//
// Envelopes are JSON objects written back to back with nothing between them. Received
// bytes are scanned as they are appended: white space before an object is skipped, an
// object runs from "{" to the "}" or "]" that brings the nesting of braces and brackets
// back to zero, and characters inside string literals (from an unescaped double quote to
// the next one, a backslash escaping the next character) do not count. UTF-8 multi-byte
// sequences never hold these ASCII bytes, so the scan runs on bytes, and every byte is
// scanned once however many chunks a large object arrives in. An examination takes the
// complete objects from the buffer; an object whose end has not arrived stays for a later
// one. A buffer that does not start with "{" is discarded.
//
// A message longer than the framer's limit is refused as soon as its bytes pass it,
// whole or still arriving: the chunk that would pass it is not taken (append() answers
// false), so no such message is ever held whole, let alone parsed. The limit is on each
// message, not on what arrives together.
//
// An object nested deeper than JsonGuard::maxDepth is refused as soon as the scan reaches
// that depth: the objects complete before it are still handed out, then the buffer is
// dropped (the connection is closed for it).

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

#include "models/json_guard.h"
#include "models/server_models/pack.h"

class PackFramer {
public:
    // `messageLimit`: the most bytes of one message (-1: no limit).
    explicit PackFramer(qsizetype messageLimit = -1) : limit_(messageLimit) {}

    // Appends a chunk. False when a message would pass the limit; nothing of the chunk
    // is taken then, and the caller drops the connection.
    bool append(const QByteArray &chunk);

    struct Examination {
        QList<QByteArray> objects; // complete objects, in order
        bool discarded = false;    // the buffer did not start with an object and was dropped
        bool refused = false;      // an object nested too deep; the buffer was dropped
    };
    Examination examine();

    qsizetype buffered() const { return buffer_.size(); }
    qsizetype messageLimit() const { return limit_; }
    // Whether an object nested too deep was met: the next examination reports it.
    bool refused() const { return refused_; }
    // Drops everything buffered (the connection is closed because of it).
    void clear();

    // The envelope of one object's bytes, parsed through JsonGuard, the texts it carries
    // checked against the same limits. Throws JsonGuard::LimitError over a limit, and
    // std::runtime_error (or a record error) when the bytes are not valid UTF-8, not JSON
    // or not an envelope. Safe on any thread.
    static Pack decode(const QByteArray &object);

private:
    QByteArray buffer_;
    qsizetype limit_;
    // Complete objects in the buffer (first and last byte), not yet examined.
    QList<std::pair<qsizetype, qsizetype>> complete_;
    // Where the unfinished object starts in the buffer (-1 between objects), and the
    // scan's state inside it.
    qsizetype start_ = -1;
    int depth_ = 0;
    JsonGuard::StringScan strings_;
    bool discarded_ = false;
    bool refused_ = false;
};
