#pragma once

// The islands of the bill editor: the lines, the payments and the service charges, each
// a card with a header that folds its body; and the picker of raw wares and menu items
// that the editor (beside the lines) and the quick add screen share.

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

#include "models/expense_item.h"
#include "models/payment.h"
#include "models/purchase.h"

class CardList;
class CategorySlider;
class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QGridLayout;
class QScrollArea;

// A white card with a header (icon, title, a line under it, a figure at the end, extra
// buttons, and the fold arrow) over a body.
class BillIsland : public QFrame {
    Q_OBJECT
public:
    BillIsland(const QString &icon, const QString &title, QWidget *parent = nullptr);
    void setTitle(const QString &text);
    void setSubtitle(const QString &text);
    void setFigure(const QString &text, const QColor &colour);
    void addHeaderButton(QWidget *button);
    QVBoxLayout *body() const { return m_bodyLayout; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    QToolButton *foldButton() const { return m_fold; }

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_figure;
    QLayout *m_headerButtons;
    QToolButton *m_fold;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    bool m_collapsed = false;
};

class BillLinesIsland : public BillIsland {
    Q_OBJECT
public:
    explicit BillLinesIsland(QWidget *parent = nullptr);
    // `showRefresh`: offer the price refresh (a stored bill).
    void setLines(const QList<Purchase> &lines, bool showRefresh);
    CardList *list() const { return m_list; }
    QPushButton *refreshButton() const { return m_refresh; }
    QLabel *emptyLabel() const { return m_empty; }

signals:
    void editLine(int index);
    void removeLine(int index);
    void refreshPrices();

private:
    CardList *m_list;
    QPushButton *m_refresh;
    QLabel *m_empty;
};

class BillPaymentsIsland : public BillIsland {
    Q_OBJECT
public:
    explicit BillPaymentsIsland(QWidget *parent = nullptr);
    void setPayments(const QList<Payment> &payments);
    CardList *list() const { return m_list; }
    // The label of a method code, "پرداخت" when it has none.
    static QString methodLabel(const QString &code);
    // The icon of a method code (card reader, card, cheque, discount, cash, wallet).
    static QString methodIcon(const QString &code);

signals:
    void editPayment(int index);
    void removePayment(int index);

private:
    CardList *m_list;
    QLabel *m_empty;
};

class BillExpenseList : public BillIsland {
    Q_OBJECT
public:
    explicit BillExpenseList(QWidget *parent = nullptr);
    void setCharges(const QList<ExpenseItem> &charges);
    CardList *list() const { return m_list; }
    QPushButton *addButton() const { return m_add; }

signals:
    void addCharge();
    void editCharge(int index);
    void removeCharge(int index);

private:
    CardList *m_list;
    QLabel *m_empty;
    QPushButton *m_add;
};

// The grid of raw wares or menu items that builds lines: a tap adds one, a right click
// (or a long press) takes one away, the pen of a counted tile edits its line.
class BillItemPicker : public QFrame {
    Q_OBJECT
public:
    enum class Look { part, quickAdd };
    // `lines` is the list the picker changes in place; `changed` is called after each
    // change; `isCost` tells the bill's type.
    BillItemPicker(QList<Purchase> *lines, std::function<bool()> isCost, std::function<void()> changed,
                   Look look = Look::part, QWidget *parent = nullptr);
    void setLines(QList<Purchase> *lines);
    bool showsItems() const { return m_items; }
    void setShowsItems(bool items);
    void setQuery(const QString &query);
    void setSort(const QString &sort);
    void setCategory(const QString &category);
    QString category() const { return m_category; }
    // The names of the tiles shown, in order.
    QStringList tileNames() const;
    void tapTile(int index);
    void takeOneFromTile(int index);
    void editTile(int index);
    void rebuild();

private:
    struct Tile {
        QString id;
        QString name;
        QString category;
        qint64 created = 0;
        std::optional<QString> image;
    };
    QList<Tile> listing() const;

    QList<Purchase> *m_lines;
    std::function<bool()> m_isCost;
    std::function<void()> m_changed;
    Look m_look;
    bool m_items = false;
    bool m_images = false;
    QString m_category = QStringLiteral("همه");
    QString m_query;
    QString m_sort = QStringLiteral("حروف الفبا");
    QList<Tile> m_shown;
    QLabel *m_title;
    QPushButton *m_waresSide;
    QPushButton *m_itemsSide;
    CategorySlider *m_slider = nullptr;
    QVBoxLayout *m_sliderHost;
    QLineEdit *m_search;
    QComboBox *m_sortBox;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    QLabel *m_empty;
};
