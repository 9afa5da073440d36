#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>

#include <functional>

#include "common/scanner/scan_rule.h"

// Decodes camera frames off the UI thread, one at a time: a frame offered while the
// previous one is still being read is dropped. The first code with a text is reported
// once through codeFound(); later frames are ignored.
class FrameDecoder : public QObject {
    Q_OBJECT
public:
    using Decode = std::function<ScanRule::Detection(const QImage &)>;

    // The decoder to run on each frame; the barcode reader when none is given.
    explicit FrameDecoder(Decode decode = {}, QObject *parent = nullptr);
    ~FrameDecoder() override;

    // Hands one frame over; true when it was taken, false when dropped (busy or done).
    bool offer(const QImage &frame);
    bool isBusy() const { return m_busy; }
    bool isDone() const { return m_rule.isDone(); }

signals:
    void codeFound(const QString &text);

private:
    Decode m_decode;
    ScanRule m_rule;
    bool m_busy = false;
    QFutureWatcher<ScanRule::Detection> m_watcher;
};
