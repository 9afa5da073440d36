#pragma once

#include <QAbstractButton>

#include "models/notice.h"

// One notice on the brand gradient: its picture at the right end, the title and up to
// two lines of its content, the second ending in "…" when more follows (the whole shows
// when the tile is opened). A read notice is dimmed and has no shadow.
class NoticeTile : public QAbstractButton {
    Q_OBJECT
public:
    NoticeTile(const Notice &notice, std::function<void()> onTap, int height = 110, QWidget *parent = nullptr);
    const Notice &notice() const { return m_notice; }
    QSize sizeHint() const override { return QSize(360, m_height); }

    // Whether a notice's picture is the built-in one (no usable address).
    static bool usesAssetPicture(const Notice &notice);
    // The content as the tile shows it in `lines` lines of `width` in `font`: whole when
    // it fits, otherwise its first lines, the last ending in "…".
    static QString shownContent(const QString &content, const QFont &font, qreal width, int lines);
    // Pictures loaded from the web so far, by address (kept for the run).
    static QPixmap cachedPicture(const QString &address);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadPicture();

    Notice m_notice;
    int m_height;
};
