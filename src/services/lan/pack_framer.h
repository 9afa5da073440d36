#pragma once

// PackFramer cuts the byte stream of one LAN connection into envelopes.
//
// Envelopes are JSON objects written back to back with nothing between them. Received
// bytes are appended to the buffer; an examination takes every complete object from the
// start of the buffer: white space before an object is skipped, an object runs from "{"
// to the "}" or "]" that brings the nesting of braces and brackets back to zero, and
// characters inside string literals (from an unescaped double quote to the next one, a
// backslash escaping the next character) do not count. UTF-8 multi-byte sequences never
// hold these ASCII bytes, so the scan runs on bytes. An object whose end has not arrived
// stays for a later examination. A buffer that does not start with "{" is discarded.
//
// The scan of an unfinished object resumes where the previous examination stopped, so
// every byte is scanned once however many chunks a large object arrives in.
//
// An object nested deeper than JsonGuard::maxDepth is refused as soon as the scan reaches
// that depth: the buffer is dropped (the connection is closed for it), so no such
// message is ever held whole or parsed.

#include <QByteArray>
#include <QList>
#include <QString>

#include "models/json_guard.h"
#include "models/server_models/pack.h"

class PackFramer {
public:
    explicit PackFramer(qsizetype limit = -1) : limit_(limit) {}

    // Appends a chunk. False when the buffer would pass the limit (nothing is appended).
    bool append(const QByteArray &chunk);

    struct Examination {
        QList<QByteArray> objects; // complete objects, in order
        bool discarded = false;    // the buffer did not start with an object and was dropped
        bool refused = false;      // an object nested too deep; the buffer was dropped
    };
    Examination examine();

    qsizetype buffered() const { return buffer_.size(); }
    // Drops everything buffered (the connection is closed because of it).
    void clear();

    // The envelope of one object's bytes, parsed through JsonGuard, the texts it carries
    // checked against the same limits. Throws JsonGuard::LimitError over a limit, and
    // std::runtime_error (or a record error) when the bytes are not valid UTF-8, not JSON
    // or not an envelope.
    static Pack decode(const QByteArray &object);

private:
    void resetScan();

    QByteArray buffer_;
    qsizetype limit_;
    // Where the scan of the object at the buffer's start stopped, and its state there.
    qsizetype scanned_ = 0;
    int depth_ = 0;
    JsonGuard::StringScan strings_;
};
