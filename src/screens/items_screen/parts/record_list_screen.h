#pragma once

#include <QListView>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "common/widgets/band_list_view.h"
#include "constants/enums.h"
#include "models/ware.h"
#include "screens/items_screen/services/list_index.h"
#include "screens/items_screen/services/record_actions.h"
#include "screens/items_screen/widgets/record_delegate.h"

class CategorySlider;
class CustomSearchField;
class QDialog;
class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;
class RecordListModel;
class SelectionActionBar;
class SortButton;
class ViewModeButton;

// The list view of the record lists: keeps a clear band under the last row so the add
// button and the selection bar never cover it.
class RecordListView : public BandListView {
    Q_OBJECT
public:
    static constexpr int bottomBand = 100;
    explicit RecordListView(QWidget *parent = nullptr) : BandListView(bottomBand, parent) {}
    int rowWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The screen shared by the menu-item list and the raw-ware list: the app bar (title,
// count, print, search, sort, view mode, category bar), the grid or list of records,
// details in a dialog (narrow) or a side panel (wider than 700), marks with the
// selection bar, the add button and, when opened with a key, the picker mode.
class RecordListScreen : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString title;
        QString printTooltip;
        QStringList sortOptions;
        bool isRaw = false;
        QString emptyIcon;
        QString emptyText;
        QString addRoute;
        QString deletePermission;
    };

    static constexpr int wideThreshold = 700;
    static constexpr int addButtonHideOffset = 60;

    RecordListScreen(const Config &config, const QString &key, QWidget *parent = nullptr);

    // ---- state, as the tests and the home panel see it
    bool isPicker() const { return !m_key.isEmpty(); }
    bool isWide() const { return m_wide; }
    int columns() const { return m_wide ? 3 : 2; }
    bool isAddButtonShown() const;
    ListViewMode viewMode() const { return m_viewMode; }
    const ListQuery &listQuery() const { return m_query; }
    RecordListView *listView() const { return m_view; }
    CategorySlider *slider() const { return m_slider; }
    CustomSearchField *searchField() const { return m_search; }
    SortButton *sortButton() const { return m_sortButton; }
    ViewModeButton *viewModeButton() const { return m_viewButton; }
    SelectionActionBar *selectionBar() const { return m_bar; }
    QWidget *sidePanel() const { return m_sidePanel; }
    QDialog *detailsDialog() const { return m_dialog; }
    QDialog *confirmation() const { return m_confirm; }
    QLabel *countBadge() const { return m_count; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *printButton() const { return m_print; }
    bool isEmptyStateShown() const;
    virtual RecordListModel *listModel() const = 0;

    // ---- actions
    void setSort(const QString &sort);
    void setViewMode(ListViewMode mode);
    void setCategory(const QString &name, bool isTag);
    void setSearchText(const QString &text);
    void tapRow(int row);
    void longPressRow(int row);
    // A back action: false (and the marks cleared) while records are marked.
    bool requestBack();
    void requestDelete();
    void print();
    // The marked records, in the order they were marked, to the print screen as "selected".
    void printSelected();

signals:
    void picked(const QVariant &record);

protected:
    virtual CardData cardAt(int row) const = 0;
    virtual void applyQuery(const ListQuery &query) = 0;
    virtual QWidget *makeSidePanel(const QString &id) = 0;
    virtual QDialog *makeDetailsDialog(const QString &id) = 0;
    virtual QVariant recordValue(int row) const = 0;
    virtual QList<Ware> waresToPrint() const = 0;
    // The records of these ids (those still in the box), in that order.
    virtual QList<Ware> waresOf(const QStringList &ids) const = 0;
    virtual RecordActions::DeleteResult deleteIds(const QStringList &ids) = 0;
    virtual QString deletedText(int count) const = 0;
    // Call once the model exists.
    void finishSetUp();

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildAppBar();
    void layoutOverlays();
    void updateLayoutMode();
    void updateGrid();
    void updateSidePanel();
    void updateAddButton();
    void onScroll(int offset);
    void refreshCount();
    void guardBack();
    void updateBackButton();

    Config m_config;
    QString m_key;
    ListQuery m_query;
    ListViewMode m_viewMode = ListViewMode::grid;
    int m_gridWidth = -1;
    bool m_wide = false;
    bool m_addShown = true;
    int m_lastOffset = 0;
    bool m_suppressClick = false;
    int m_pressedRow = -1;

    QLabel *m_count = nullptr;
    QLabel *m_hint = nullptr; // how to mark records with a mouse
    QToolButton *m_print = nullptr;
    QToolButton *m_back = nullptr;
    CustomSearchField *m_search = nullptr;
    SortButton *m_sortButton = nullptr;
    ViewModeButton *m_viewButton = nullptr;
    CategorySlider *m_slider = nullptr;
    QWidget *m_body = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_listArea = nullptr;
    QWidget *m_empty = nullptr;
    RecordListView *m_view = nullptr;
    RecordDelegate *m_delegate = nullptr;
    SelectionActionBar *m_bar = nullptr;
    QToolButton *m_add = nullptr;
    QWidget *m_sideHost = nullptr;
    QPointer<QWidget> m_sidePanel;
    QString m_sidePanelId;
    QPointer<QDialog> m_dialog;
    QPointer<QDialog> m_confirm;
    QTimer *m_pressTimer = nullptr;
};
