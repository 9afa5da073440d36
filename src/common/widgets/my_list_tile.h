#pragma once

#include <QWidget>

class QLabel;
class CText;

// The options of MyListTile, with their usual values.
struct MyListTileOptions {
    bool enable = true;
    QString icon;
    QString title;
    QString subTitle;
    QString caption;
    QString trailingTitle;
    QString trailingText;
    QString trailingValue;
    // Customer rows: the caption and trailing texts in blue, the row drawn as selected.
    bool selected = false;
};

// The content row of the list tiles: a leading icon with its caption (from 200 wide),
// the title (two lines at most) over a grey second line, and a trailing column (from
// 300 wide) of a small line and a value shrunk to fit.
class MyListTile : public QWidget {
    Q_OBJECT
public:
    using Options = MyListTileOptions;
    explicit MyListTile(Options options, QWidget *parent = nullptr);

    bool leadingShown() const;
    bool trailingShown() const;
    QString titleText() const;

signals:
    void tapped();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange();
    Options m_options;
    QWidget *m_leading = nullptr;
    QWidget *m_trailing = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_value = nullptr;
};
