#pragma once

#include <QLayout>
#include <QList>

// A layout that wraps its items onto as many lines as needed (chips, app-bar actions),
// following the layout direction, with the given spacing between items and lines.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(int horizontalSpacing = 5, int verticalSpacing = 5, QWidget *parent = nullptr);
    ~FlowLayout() override;

    // Where each line's items sit along it: AlignLeading (start), AlignTrailing (end)
    // or AlignHCenter. Items are centred across their line.
    void setLineAlignment(Qt::Alignment alignment) { m_lineAlign = alignment; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int doLayout(const QRect &rect, bool testOnly) const;
    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
    Qt::Alignment m_lineAlign = Qt::AlignLeading;
};
