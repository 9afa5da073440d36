/*
 * Runs the decode function on a pool thread and applies the scan rule back on the watcher's
 * thread, so m_busy and m_rule need no lock.
 */
#include "common/scanner/frame_decoder.h"

#include <QtConcurrent/QtConcurrentRun>

#include "common/scanner/barcode_decoder.h"

FrameDecoder::FrameDecoder(Decode decode, QObject *parent)
    : QObject(parent), m_decode(decode ? std::move(decode) : Decode(&BarcodeDecoder::decode))
{
    connect(&m_watcher, &QFutureWatcher<ScanRule::Detection>::finished, this, [this] {
        m_busy = false;
        const auto code = m_rule.take(m_watcher.result());
        if (code)
            emit codeFound(*code);
    });
}

FrameDecoder::~FrameDecoder()
{
    // A frame still being read finishes before its picture and decoder go away.
    m_watcher.waitForFinished();
}

bool FrameDecoder::offer(const QImage &frame)
{
    if (m_busy || m_rule.isDone() || frame.isNull())
        return false;
    m_busy = true;
    // The lambda holds its own copies of the function and the frame, so the worker never touches
    // this object.
    m_watcher.setFuture(QtConcurrent::run([decode = m_decode, frame] { return decode(frame); }));
    return true;
}
