#pragma once

#include "common/image/image_list_ops.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QTimer;
class ActionButton;
class MultiImageHolder;

// The main picture of the holder: 250 high, the picture covering the box, with a cover
// of edit, share and delete buttons that fades in while the pointer is over it.
class MainImageDisplay : public QWidget {
    Q_OBJECT
public:
    MainImageDisplay(MultiImageHolder *holder, QWidget *parent = nullptr);
    void setPath(const std::optional<QString> &path);
    bool coverShown() const { return m_hovered; }
    QWidget *cover() const { return m_cover; }

signals:
    void longPressed();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;

private:
    void fade(bool in);
    std::optional<QString> m_path;
    QImage m_image;
    QWidget *m_cover;
    QWidget *m_empty;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
    QTimer *m_longPress;
    bool m_hovered = false;
};

// The action sheet of one picture: make it the main one (when it is not), edit, share,
// delete. Each row closes the sheet, then acts.
class ImageActionSheet : public QDialog {
    Q_OBJECT
public:
    ImageActionSheet(MultiImageHolder *holder, const QString &path, QWidget *parent = nullptr);
    QStringList rowTitles() const;
    // Runs a row by its title, as a click on it does.
    void runRow(const QString &title);

private:
    struct Row {
        QString title;
        std::function<void()> action;
    };
    QList<Row> m_rows;
};

// The picture area of the item and raw-ware editors: the main picture, a strip of
// thumbnails with an add tile, and an action sheet per picture. It stores nothing: every
// change is reported through onImageChange, and the editor rebuilds it.
class MultiImageHolder : public QWidget {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const ImageChange &)>;

    MultiImageHolder(const std::optional<QString> &mainImage, const QString &imageDirectory, const QStringList &imageFiles,
                     ChangeCallback onImageChange, QWidget *parent = nullptr);

    void setImages(const std::optional<QString> &mainImage, const QStringList &imageFiles);

    std::optional<QString> imagePath() const { return ImageListOps::mainImagePath(m_mainImage, m_directory); }
    QStringList imageList() const { return ImageListOps::imageList(m_files, m_directory); }
    MainImageDisplay *mainDisplay() const { return m_main; }
    QList<QWidget *> thumbnails() const { return m_tiles; }
    QWidget *addTile() const { return m_add; }

    // The holder's actions.
    void pickImage();
    void makeMain(const QString &path);
    void deleteImage(const QString &path);
    void editImage(const QString &path);
    void shareImage(const QString &path);
    ImageActionSheet *showActionSheet(const QString &path);

    // Picks a file and answers with its path, or none; replaceable for tests. The
    // default is the system file dialog, opened without a modal loop.
    using FilePicker = std::function<void(QWidget *from, std::function<void(const std::optional<QString> &)> done)>;
    static void setFilePicker(FilePicker picker);
    // Runs the compression dialog for a picked file and answers with the accepted path,
    // or none; replaceable for tests.
    using Compressor = std::function<void(QWidget *from, const QString &path,
                                          std::function<void(const std::optional<QString> &)> done)>;
    static void setCompressor(Compressor compressor);

private:
    void rebuildStrip();
    void report(const ImageChange &change);

    std::optional<QString> m_mainImage;
    QString m_directory;
    QStringList m_files;
    ChangeCallback m_onImageChange;
    MainImageDisplay *m_main;
    QHBoxLayout *m_strip;
    QList<QWidget *> m_tiles;
    QWidget *m_add = nullptr;
};
