#pragma once

// "منوی افزودن سریع" ("quick-add-screen"): many menu items counted in one pass and handed
// back to the order editor as lines. The counts live in QuickAddState, never in the
// menu records.

#include <QMetaType>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "models/item.h"
#include "screens/orders_screen/services/quick_add_state.h"

class QLabel;
class QLineEdit;
class QComboBox;
class CustomSearchBar;
class QTimer;
class QToolButton;
class CategorySlider;
class QListView;
class QPushButton;
class ItemGridModel;


class QuickAddScreen : public QWidget {
    Q_OBJECT
public:
    explicit QuickAddScreen(QWidget *parent = nullptr);

    QuickAddState &selection() { return m_selection; }
    QListView *grid() const { return m_grid; }
    QListView *selectionView() const { return m_selectionView; }
    QWidget *bottomBar() const { return m_bottom; }
    QLabel *cartLabel() const { return m_cart; }
    QLineEdit *searchField() const;
    CategorySlider *categoryBar() const { return m_slider; }
    QToolButton *imageToggle() const { return m_images; }

    void addItemAt(int row);
    void subtractItemAt(int row);
    // "افزودن به فاکتور": closes with the selected lines.
    void finish();
    // The back action: closes at once while nothing is chosen, else asks first.
    bool willPop();
    // The same question where the window is asked to close: true when the screen may go
    // at once; otherwise the question is open and `answered` hears true once the screen
    // closed (its picks handed to the editor, or let go) and false when it stays.
    bool askToLeave(std::function<void(bool left)> answered);

signals:
    void finished(const QList<Item> &lines);
    void left();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void refresh();
    void closeWith(const std::optional<QList<Item>> &lines);
    void tellLeaveAnswer(bool left);

    QuickAddState m_selection;
    QString m_categoryName = QStringLiteral("همه");
    bool m_categoryIsTag = false;
    CategorySlider *m_slider;
    CustomSearchBar *m_search;
    QString m_sortKey = QStringLiteral("modifiedDate");
    // A press held on a tile: a long one takes one away, a short one adds one.
    QTimer *m_longPress = nullptr;
    int m_pressedRow = -1;
    bool m_longPressed = false;
    QToolButton *m_images;
    QListView *m_grid;
    class QuickGridModel *m_gridModel;
    QListView *m_selectionView;
    class QuickSelectionModel *m_selectionModel;
    QWidget *m_selectionPanel;
    QWidget *m_bottom;
    QLabel *m_count;
    QLabel *m_sum;
    QLabel *m_sumNote; // what takes the entries' amounts to the sum: discount, tax, rounding
    QLabel *m_cart;
    QLabel *m_empty;
    bool m_closing = false;
    QPointer<QWidget> m_leaveQuestion;
    std::function<void(bool left)> m_leaveAnswer;
};
