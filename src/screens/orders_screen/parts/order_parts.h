#pragma once

// The islands of the order editor: the menu-item grid, the line list, the payment list
// and the summary card. Each shows the editor state and changes it; the state's
// changed() signal refreshes them all.

#include <QAbstractListModel>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

#include "models/item.h"

class OrderEditorState;
class QLabel;
class QListView;
class QTimer;
class QLineEdit;
class QComboBox;
class CustomSearchBar;
class QToolButton;
class TextDataField;
class CardRowDelegate;

// The lines, newest first (row 0 is the last line of the state).
class OrderLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit OrderLinesModel(OrderEditorState *state, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    int lineIndex(int row) const; // the state's index of a row
    void reload();

private:
    OrderEditorState *m_state;
};

class ShoppingList : public QFrame {
    Q_OBJECT
public:
    explicit ShoppingList(OrderEditorState *state, QWidget *parent = nullptr);
    QListView *view() const { return m_view; }
    QString summaryText() const;
    void setCollapsed(bool collapsed);

signals:
    void editLine(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    OrderEditorState *m_state;
    OrderLinesModel *m_model;
    QListView *m_view;
    QLabel *m_summary;
    QLabel *m_empty;
    QToolButton *m_arrow;
    bool m_collapsed = false;
    // The press under way ran a line's trash.
    bool m_lineRemoved = false;
};

class OrderPaymentsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit OrderPaymentsModel(OrderEditorState *state, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void reload();

private:
    OrderEditorState *m_state;
};

class PaymentList : public QFrame {
    Q_OBJECT
public:
    explicit PaymentList(OrderEditorState *state, QWidget *parent = nullptr);
    QListView *view() const { return m_view; }

signals:
    void editPayment(int index);

private:
    void refresh();
    OrderEditorState *m_state;
    OrderPaymentsModel *m_model;
    QListView *m_view;
    QLabel *m_title;
    QLabel *m_total;
    QLabel *m_empty;
    bool m_collapsed = false;
};

// The menu items for tapping into the order.
// An item's tile of the menu: photo (when shown and found), name in two lines, the count
// badge and an edit mark while the item is in the order.
class ItemTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool showImages = true;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override;
    // The name the row's tile showed when it was last painted, as it was drawn: its lines
    // apart by a line break, each with the marks that keep its direction; "" before its
    // first paint.
    QString shownName(int row) const;

private:
    mutable QHash<int, QString> m_shownNames;
};

class ItemGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    ItemGridModel(OrderEditorState *state, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setItems(std::vector<std::shared_ptr<Item>> items);
    std::shared_ptr<Item> itemAt(int row) const;
    void refreshCounts();
    bool showImages = true;

private:
    OrderEditorState *m_state;
    std::vector<std::shared_ptr<Item>> m_items;
};

class ItemSelectionPart : public QFrame {
    Q_OBJECT
public:
    explicit ItemSelectionPart(OrderEditorState *state, QWidget *parent = nullptr);
    QListView *view() const { return m_view; }
    ItemGridModel *model() const { return m_model; }
    QLineEdit *searchField() const;
    void reload();

    // The menu items for a search text, category or tag ("همه": all) and sort key, newest
    // first while the sort is the default.
    // The menu's sort keys offered by the search bars of the editor grid and of quick add.
    static QStringList sortKeys();
    static std::vector<std::shared_ptr<Item>> searchItems(const QString &query, const QString &category,
                                                          const QString &sortKey, bool isTag = false);
    class CategorySlider *categoryBar() const { return m_slider; }

signals:
    void editLine(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OrderEditorState *m_state;
    ItemGridModel *m_model;
    QListView *m_view;
    CustomSearchBar *m_search;
    class CategorySlider *m_slider;
    QString m_categoryName = QStringLiteral("همه");
    bool m_categoryIsTag = false;
    QString m_sortKey = QStringLiteral("createdDefault");
    QLabel *m_empty;
    QTimer *m_pressTimer;
    std::shared_ptr<Item> m_pressedItem; // the tile under a press still held
    bool m_longPressed = false;
};

class OrderSummaryCard : public QFrame {
    Q_OBJECT
public:
    explicit OrderSummaryCard(OrderEditorState *state, QWidget *parent = nullptr);
    QString payableText() const;
    QColor bandColour() const;

private:
    void refresh();
    OrderEditorState *m_state;
    QList<TextDataField *> m_rows;
    QLabel *m_payable;
    QFrame *m_band;
};
