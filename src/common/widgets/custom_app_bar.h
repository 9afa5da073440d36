#pragma once

#include <QWidget>

class QHBoxLayout;

// The gradient page head: on a box filled with the brand gradient, the leading views
// (the way back) and the title on one row, the actions wrapped at the end of the line
// below. Its height is
// `height` on a desktop-wide window and 100 otherwise; its corners are rounded only on
// the home screen.
class CustomAppBar : public QWidget {
    Q_OBJECT
public:
    CustomAppBar(const QString &title, const QList<QWidget *> &actions = {}, const QList<QWidget *> &leading = {},
                 int height = 130, QWidget *parent = nullptr);

    // The height for a window of the given width.
    int preferredHeight(double windowWidth) const;
    bool roundedCorners() const;
    QString title() const { return m_title; }
    // Puts a view at the start of the title's row (the way back of a page shown over the window).
    void addLeading(QWidget *w);
    // Whether the title's row starts with a view (a way back) of its own.
    bool hasLeading() const { return m_leading > 0; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *e) override;

private:
    QString m_title;
    int m_height;
    QHBoxLayout *m_titleRow = nullptr;
    int m_leading = 0;
};
