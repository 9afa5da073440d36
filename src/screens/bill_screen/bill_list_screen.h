#pragma once

// The bills section ("/billListScreen"): the bills of one type with three figures, the
// type and view chips, a search with four sorts, and the bills as cards. On a desktop
// window a tapped bill shows its details beside the list; on narrower windows the card
// unfolds its details and actions.

#include <QWidget>

#include "screens/bill_screen/widgets/card_list.h"

#include <memory>
#include <optional>
#include <vector>

#include "models/bill.h"
#include "screens/bill_screen/services/bill_list_index.h"

class BoxWatcher;
class CardList;
class CustomSearchBar;
class EmptyHolder;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class BillInfoPanelDesktop;

class BillListScreen : public QWidget {
    Q_OBJECT
public:
    explicit BillListScreen(QWidget *parent = nullptr);

    QString billType() const { return m_type; }
    void setBillType(const QString &type);
    int viewFilter() const { return m_view; }
    void setViewFilter(int view);
    void setSearch(const QString &text);
    void setSort(const QString &sort);

    // The rows of the bills shown, in their order.
    const BillListIndex::Rows &shownBills() const { return m_shown; }
    // The three figures as shown: final bills, pre-bills, final balance.
    QStringList figureTexts() const;
    CardList *list() const { return m_list; }
    BillInfoPanelDesktop *infoPanel() const { return m_panel; }
    std::optional<QString> selectedBillId() const { return m_selected; }

    // A tap on the card at this position: selects it (desktop) or unfolds it.
    void tapRow(int row);
    // The unfolded card's actions: 0 edit, 1 print, 2 delete.
    void rowAction(int row, int action);
    void openNewBill();
    bool isWide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // Hands the shown bills to the list; each tile is made when the list first draws or
    // measures it.
    void showRows();
    // A bill's tile: selected on wide windows, unfolded with its actions on narrow ones.
    CardRow cardRow(const BillListRow &bill, bool wide) const;
    // The details panel of the selected bill (wide windows), when `bills` holds it.
    void refreshPanel(const BillListIndex::Rows &bills);
    void refreshChips();

    QString m_type = QStringLiteral("sale");
    int m_view = 0;
    std::optional<QString> m_search;
    QString m_sort;
    std::optional<QString> m_selected;
    std::optional<QString> m_unfolded;
    BillListIndex::Rows m_shown;

    QLabel *m_title;
    CustomSearchBar *m_searchBar;
    QList<QLabel *> m_figures;
    QList<QPushButton *> m_typeChips;
    QList<QPushButton *> m_viewChips;
    CardList *m_list;
    EmptyHolder *m_empty;
    QWidget *m_side;
    QVBoxLayout *m_sideLayout;
    BillInfoPanelDesktop *m_panel = nullptr;
    BoxWatcher *m_watcher;
    std::optional<bool> m_lastWide; // how the rows handed to the list were made
};
