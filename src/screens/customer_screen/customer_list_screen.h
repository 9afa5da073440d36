#pragma once

#include <QPointer>
#include <QWidget>

#include "common/widgets/custom_alert.h"
#include "screens/customer_screen/panels/customer_info_panel.h"

class CustomSearchBar;
class CustomerListModel;
class EmptyHolder;
class QLabel;
class QListView;
class QVBoxLayout;
class QHBoxLayout;
class QFrame;
class QTimer;

// "مشتریان": the customers with a search, four sorts, marks for deleting several at once
// and the details of one (beside the list on wide windows, as a dialog on narrow ones).
// Opened with "addBook" it is a picker: a tap closes it with the customer. The rows are
// a list view over the model, drawn by the card delegate: tens of thousands of customers
// open at once, and a click repaints two rows.
class CustomerListScreen : public QWidget {
    Q_OBJECT
public:
    explicit CustomerListScreen(const QVariant &argument = QVariant(), QWidget *parent = nullptr);

    bool isPicker() const { return m_picker; }
    CustomerListModel *model() const { return m_model; }
    CustomSearchBar *searchBar() const { return m_search; }
    QListView *view() const { return m_view; }
    // The shown rows (0 while "مشتری‌ای یافت نشد" shows).
    int shownRows() const;
    QFrame *marksBar() const { return m_marksBar; }
    CustomerInfoPanelDesktop *sidePanel() const { return m_side; }
    CustomerInfoPanel *detailsDialog() const { return m_dialog; }
    CustomAlert *deleteAlert() const { return m_alert; }
    QWidget *addButton() const { return m_fab; }

    void tapRow(int row);
    void longPressRow(int row);
    void askDeleteMarked();
    // The back action: empties the marks instead of leaving while there are any.
    bool handleBack();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshEmpty();
    void refreshMarks();
    void refreshSide();
    void placeFab();

    bool m_picker = false;
    CustomerListModel *m_model;
    CustomSearchBar *m_search;
    QListView *m_view;
    QWidget *m_listCard;
    EmptyHolder *m_empty;
    QFrame *m_marksBar;
    QLabel *m_marksCount;
    QHBoxLayout *m_sideHost;
    QPointer<CustomerInfoPanelDesktop> m_side;
    QPointer<CustomerInfoPanel> m_dialog;
    QPointer<CustomAlert> m_alert;
    QWidget *m_fab;
    QTimer *m_pressTimer;
    int m_pressRow = -1;
    bool m_longPressed = false;
};
