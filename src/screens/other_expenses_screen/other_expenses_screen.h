#pragma once

// "/OtherExpensesScreen": the shop's other expenses and incomes, searched and sorted,
// with their details beside the list when it is wide enough, and the add, edit and
// delete actions.

#include <QWidget>

#include "screens/bill_screen/widgets/card_list.h"

#include <memory>
#include <optional>
#include <vector>

#include "models/payment.h"
#include "screens/other_expenses_screen/services/expense_list_index.h"

class BoxWatcher;
class CardList;
class CustomSearchBar;
class EmptyHolder;
class ExpenseInfoPanelDesktop;
class QHBoxLayout;
class QVBoxLayout;

class OtherExpensesScreen : public QWidget {
    Q_OBJECT
public:
    explicit OtherExpensesScreen(QWidget *parent = nullptr);

    void setSearch(const QString &text);
    void setSort(const QString &sort);
    const ExpenseListIndex::Rows &shown() const { return m_shown; }
    CardList *list() const { return m_list; }
    ExpenseInfoPanelDesktop *sidePanel() const { return m_panel; }
    std::optional<QString> selectedId() const { return m_selected; }
    // Whether the list part is wide enough for the side panel.
    bool showsSidePanel() const;

    void tapRow(int row);
    void deleteRow(int row);
    void openAdd();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    CardRow cardRow(const ExpenseListRow &expense) const;
    // The details beside the list (wide windows) of the selected entry, found in `entries`.
    void refreshPanel(const std::vector<std::shared_ptr<Payment>> &entries);

    std::optional<QString> m_search;
    QString m_sort;
    std::optional<QString> m_selected;
    ExpenseListIndex::Rows m_shown;
    CustomSearchBar *m_searchBar;
    CardList *m_list;
    EmptyHolder *m_empty;
    QWidget *m_side;
    QVBoxLayout *m_sideLayout;
    ExpenseInfoPanelDesktop *m_panel = nullptr;
    BoxWatcher *m_watcher;
    bool m_lastWide = false;
};
