/*
 * Keeps a private copy of the picked picture and turns it into the bytes that will be saved.
 * open() makes the copy, and each accepted setting ends in compress(), which hands a snapshot of
 * the input and settings to a pool thread. The watcher brings the result back to
 * onCompressionDone(), which stores it or starts another run. open() does not compress by itself,
 * so accept() has nothing to write until compress() has produced a result.
 */
#include "common/image/compression_session.h"

#include "common/image/compression_tools.h"
#include "common/time/clock.h"
#include "constants/typed_number.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace {
std::optional<QByteArray> readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}
} // namespace

CompressionSession::CompressionSession(QObject *parent) : QObject(parent)
{
    // The finished signal arrives through the event loop, so the flags and the result are touched
    // only on the session's own thread and need no lock.
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &CompressionSession::onCompressionDone);
}

CompressionSession::~CompressionSession()
{
    // Waits so that no worker is still running once the session is gone.
    if (m_running)
        m_watcher.waitForFinished();
}

bool CompressionSession::open(const QString &sourcePath)
{
    m_sourcePath = sourcePath;
    // Assigning a new folder deletes the one from an earlier open() with its contents.
    m_tempDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vr-image-XXXXXX"));
    if (!m_tempDir->isValid()) {
        m_error = m_tempDir->errorString();
        return false;
    }
    const QString target = CompressionTools::workingCopyPath(m_tempDir->path(), Clock::now().toMSecsSinceEpoch());
    if (!QFile::copy(sourcePath, target)) {
        m_error = QStringLiteral("cannot copy %1").arg(sourcePath);
        return false;
    }
    // QFile::copy carries the permissions over, so a read-only source would give a working copy
    // that cannot be rewritten later.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    m_workingPath = target;
    measure();
    return true;
}

void CompressionSession::measure()
{
    const QFileInfo info(m_workingPath);
    if (!m_workingPath.isEmpty() && info.exists())
        m_originalSize = info.size();
}

void CompressionSession::setCompressionEnabled(bool on)
{
    m_enabled = on;
    compress();
}

void CompressionSession::setQuality(double quality)
{
    m_quality = qBound(0.0, quality, 100.0);
    compress();
}

static std::optional<int> positiveInt(const QString &text)
{
    // Read as every number field reads (Persian digits, separators).
    const TypedNumber typed = TypedNumbers::read(text, NumberRules::whole(1, CompressionSession::maxSide));
    if (!typed.value)
        return std::nullopt;
    return int(*typed.value);
}

bool CompressionSession::setMaxWidthText(const QString &text)
{
    const auto v = positiveInt(text);
    if (!v)
        return false;
    m_maxWidth = *v;
    compress();
    return true;
}

bool CompressionSession::setMaxHeightText(const QString &text)
{
    const auto v = positiveInt(text);
    if (!v)
        return false;
    m_maxHeight = *v;
    compress();
    return true;
}

void CompressionSession::compress()
{
    if (!m_enabled) {
        if (!m_workingPath.isEmpty()) {
            if (auto bytes = readAll(m_workingPath))
                m_compressed = *bytes;
        }
        emit changed();
        return;
    }
    if (m_workingPath.isEmpty())
        return;
    // Requests made during a run only set a flag: five slider moves lead to one further run, not
    // five.
    if (m_running) {
        m_pending = true;
        return;
    }
    startCompression();
}

void CompressionSession::startCompression()
{
    const auto bytes = readAll(m_workingPath);
    if (!bytes) {
        // Switching compression off here keeps later setting changes from repeating the failed
        // read through this path.
        m_enabled = false;
        m_error = QStringLiteral("cannot read %1").arg(m_workingPath);
        emit compressionFailed(m_error);
        emit changed();
        return;
    }
    m_running = true;
    m_pending = false;
    // The worker gets copies and never reads members, which may change while it runs. The quality
    // loses its fraction, so 70.9 becomes 70.
    const int w = m_maxWidth;
    const int h = m_maxHeight;
    const int q = int(m_quality);
    const QByteArray input = *bytes;
    m_watcher.setFuture(QtConcurrent::run([input, w, h, q] { return CompressionTools::compress(input, w, h, q); }));
    emit changed();
}

void CompressionSession::onCompressionDone()
{
    m_running = false;
    // This is empty when the compressor could not decode or encode the picture, and accept() then
    // reports that there is nothing to save.
    m_compressed = m_watcher.result();
    // A restart returns before compressionFinished, so listeners hear that signal once, after the
    // last run of a burst.
    if (m_pending && m_enabled) {
        startCompression();
        return;
    }
    m_pending = false;
    emit changed();
    emit compressionFinished();
}

bool CompressionSession::writeCompressedToWorkingCopy()
{
    if (!m_compressed || m_workingPath.isEmpty())
        return false;
    return writeAll(m_workingPath, *m_compressed);
}

bool CompressionSession::replaceWorkingCopy(const QString &editedPath)
{
    if (editedPath.isEmpty() || !QFileInfo::exists(editedPath))
        return false;
    // An editor may have saved over the working copy itself; deleting it then would remove the
    // edited picture.
    if (!m_workingPath.isEmpty() && m_workingPath != editedPath)
        QFile::remove(m_workingPath);
    m_workingPath = editedPath;
    measure();
    compress();
    return true;
}

std::optional<QString> CompressionSession::accept(const QString &folder)
{
    if (!m_compressed) {
        m_error = QStringLiteral("nothing to save");
        return std::nullopt;
    }
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("cannot create %1").arg(folder);
        return std::nullopt;
    }
    // The name comes from the picked file, not the working copy, while the extension follows the
    // bytes.
    const QString target = CompressionTools::acceptedFilePath(folder, m_sourcePath, Clock::now(), *m_compressed);
    if (!writeAll(target, *m_compressed)) {
        m_error = QStringLiteral("cannot write %1").arg(target);
        return std::nullopt;
    }
    // Runs only after a successful write, so a failed accept() keeps the working copy for another
    // try.
    discard();
    return target;
}

void CompressionSession::discard()
{
    if (!m_workingPath.isEmpty() && QFileInfo::exists(m_workingPath))
        QFile::remove(m_workingPath);
}
