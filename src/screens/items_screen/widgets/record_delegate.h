#pragma once

#include <QHash>
#include <QStyledItemDelegate>

class QAbstractItemView;

#include <functional>
#include <optional>

#include "models/item.h"

// What one card or row shows of its record.
struct CardData {
    QString name;
    QString category;
    std::optional<QStringList> tags;
    std::optional<QString> imagePath;
    Item priceItem;          // the item, or the price view of a raw ware
    bool isWare = false;
    QString stock;           // raw wares: quantity and unit
    bool lowStock = false;
};

// Paints the cards of the grid and the rows of the list of the item and raw-ware lists:
// picture (or placeholder), name, category, tags, price, stock, and the marks of the
// selected and the highlighted record, and the round mark that selects a record.
class RecordDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Source = std::function<CardData(int row)>;

    RecordDelegate(Source source, QObject *parent = nullptr);

    void setGrid(bool grid) { m_grid = grid; }
    bool isGrid() const { return m_grid; }
    void setCellSize(const QSize &size) { m_cell = size; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The round mark of a card or row (its picture's corner): a click on it, like a long
    // press, marks or unmarks the record. Empty ring when unmarked, a tick when marked.
    static QRect markRect(const QRect &itemRect, bool grid);

    // Reads at once the pictures of the cells of `view` that `area` (of its viewport)
    // shows, so that painting them finds them ready.
    void preparePictures(const QAbstractItemView *view, const QRect &area) const;

    // The name the row's card or line showed when it was last painted, as it was drawn
    // (with the marks that keep its direction; "…" where it was cut); "" before its first
    // paint.
    QString shownName(int row) const;

    // Rows narrower than this put the price under the name.
    static constexpr int widePriceRow = 360;

private:
    // Where a card's (grid) or a row's picture is drawn, in the item's rect.
    static QRectF pictureBox(const QRect &itemRect, bool grid);
    void paintCard(QPainter &p, int row, const QRect &r, const CardData &d, bool selected, bool highlighted, bool focused) const;
    void paintRow(QPainter &p, int row, const QRect &r, const CardData &d, bool selected, bool highlighted, bool focused) const;
    void drawName(QPainter &p, int row, const QRectF &box, const QFont &font, const QString &name) const;
    Source m_source;
    mutable QHash<int, QString> m_shownNames;
    bool m_grid = false;
    QSize m_cell = QSize(160, 213);
};
