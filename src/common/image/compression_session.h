#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The working state of the image compression dialog, apart from its widgets: the
// working copy (kept in a private temporary folder, never beside the picked file), the
// settings, the compressed result and the accepted file. Compression runs off the
// event loop; a request made while one runs is run once more, with the settings then
// current, after it finishes.
class CompressionSession : public QObject {
    Q_OBJECT
public:
    // The largest width or height a picture may be given, in pixels.
    static constexpr int maxSide = 20000;

    explicit CompressionSession(QObject *parent = nullptr);
    ~CompressionSession() override;

    // Copies the picked file to the working copy and measures it. False (with
    // errorText set) when the file cannot be copied.
    bool open(const QString &sourcePath);

    QString sourcePath() const { return m_sourcePath; }
    QString workingPath() const { return m_workingPath; }
    qint64 originalSize() const { return m_originalSize; }
    const std::optional<QByteArray> &compressedBytes() const { return m_compressed; }
    bool isCompressing() const { return m_running; }
    bool compressionEnabled() const { return m_enabled; }
    double quality() const { return m_quality; }
    int maxWidth() const { return m_maxWidth; }
    int maxHeight() const { return m_maxHeight; }
    QString errorText() const { return m_error; }

    void setCompressionEnabled(bool on);
    void setQuality(double quality);
    // Texts typed into the size fields: taken only when they read as an integer above 0.
    bool setMaxWidthText(const QString &text);
    bool setMaxHeightText(const QString &text);

    // Recomputes compressedBytes from the working copy and the current settings.
    void compress();

    // Writes the compressed bytes over the working copy, so that an editor starts from
    // the compressed picture. False when there is nothing to write or writing fails.
    bool writeCompressedToWorkingCopy();
    // Makes an edited file the new working copy (the previous copy is deleted), measures
    // it and compresses again.
    bool replaceWorkingCopy(const QString &editedPath);

    // Writes the result as a new file in `folder` and removes the working copy. Returns
    // the new file's path, or none (errorText set) when there is no result or writing fails.
    std::optional<QString> accept(const QString &folder);

    // Removes the working copy.
    void discard();

signals:
    void changed();
    void compressionFinished();
    // Reading the working copy failed while compressing; compression has been switched off.
    void compressionFailed(const QString &error);

private:
    void startCompression();
    void onCompressionDone();
    void measure();

    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_sourcePath;
    QString m_workingPath;
    qint64 m_originalSize = 0;
    std::optional<QByteArray> m_compressed;
    bool m_enabled = true;
    bool m_running = false;
    bool m_pending = false;
    double m_quality = 70;
    int m_maxWidth = 800;
    int m_maxHeight = 600;
    QString m_error;
    QFutureWatcher<std::optional<QByteArray>> m_watcher;
};
