#pragma once

#include <QFrame>
#include <QList>

#include <optional>

#include "models/item.h"
#include "models/price_history.h"
#include "screens/items_screen/services/item_texts.h"

class QPushButton;
class QVBoxLayout;
class PriceHistoryWidget;

// One small figure of the side panel's quick row.
struct StatFigure {
    QString label;
    QString value;
    QColor color;
};

// What a details panel shows of its record.
struct InfoPanelContent {
    std::optional<QString> picturePath; // already resolved in the item-image folder
    QString title;
    bool isWare = false;
    QString priceCaption;
    Item priceItem;
    std::optional<QStringList> tags;
    bool withPriceStat = false;   // items: the price view first among the figures
    QList<StatFigure> stats;      // shown by the side panel only
    QList<ItemTexts::InfoRow> rows;
    QList<PriceHistory> history;  // empty: no history view
    QString imageErrorTitle;
};

// The body of the item and raw-ware details panels: header picture with the title, the
// price and tags strip, the quick figures (side panel), the labelled rows, the price
// history and the delete and edit buttons.
class InfoPanelBody : public QWidget {
    Q_OBJECT
public:
    InfoPanelBody(const InfoPanelContent &content, bool compact, QWidget *parent = nullptr);

    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *editButton() const { return m_edit; }
    // The rows shown (label, value), in order.
    QList<ItemTexts::InfoRow> shownRows() const { return m_rows; }
    QStringList statTexts() const { return m_statTexts; }
    PriceHistoryWidget *history() const { return m_history; }

signals:
    void editRequested();
    void deleteRequested();

private:
    QPushButton *m_delete = nullptr;
    QPushButton *m_edit = nullptr;
    QList<ItemTexts::InfoRow> m_rows;
    QStringList m_statTexts;
    PriceHistoryWidget *m_history = nullptr;
};
