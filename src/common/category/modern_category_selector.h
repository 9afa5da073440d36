#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class CategorySelectorSheet;

// The category field of the item and raw-ware editors: a box with the caption
// ("دسته‌بندی آیتم" or "دسته‌بندی کالا"), the chosen group in bold and a down arrow. A
// click, Enter or Space opens CategorySelectorSheet, where the user picks one of the
// kind's groups or adds a new one from the search text.
//
// The choice is the kind's selected group in WareProvider ("همه" until one is chosen):
// the field shows it and follows it, and a pick in the sheet sets it. So an editor reads
// selected() (or WareProvider's selected group) when it saves; "همه" means no group.
//
//   auto *field = new ModernCategorySelector(/*isRaw=*/false, this);
//   field->setSelected(item.category.isEmpty() ? WareProvider::allGroups : item.category);
//   connect(field, &ModernCategorySelector::selectedChanged, this, &Editor::markChanged);
//   ... item.category = field->selected() == WareProvider::allGroups ? QString() : field->selected();
class ModernCategorySelector : public QWidget {
    Q_OBJECT
public:
    explicit ModernCategorySelector(bool isRaw, QWidget *parent = nullptr);

    bool isRaw() const { return m_isRaw; }

    // The groups offered: the kind's groups from WareProvider unless a fixed list is set.
    QStringList categories() const;
    void setCategories(const QStringList &names);

    // The chosen group; setting it also sets the kind's selected group in WareProvider.
    QString selected() const;
    void setSelected(const QString &name);

    // Opens the sheet over the window (no modal loop) and returns it.
    CategorySelectorSheet *openSheet();
    CategorySelectorSheet *sheet() const { return m_sheet; }
    QLabel *valueLabel() const { return m_value; }
    // Shows the kind's selected group again (after it was set without a change signal).
    void refresh();

signals:
    // The chosen group changed (by a pick in the sheet or setSelected).
    void selectedChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_isRaw;
    std::optional<QStringList> m_fixed;
    QString m_shown;
    QLabel *m_caption;
    QLabel *m_value;
    QPointer<CategorySelectorSheet> m_sheet;
};

// The sheet of the selector: title, a search field that also names a new group, and the
// rows of CategorySelectorRows. Enter takes the highlighted row, Escape closes it
// without a change.
class CategorySelectorSheet : public QDialog {
    Q_OBJECT
public:
    CategorySelectorSheet(const QStringList &groups, const QString &selected, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QToolButton *clearButton() const { return m_clear; }
    // The texts of the rows shown, in order, without the marks that set a typed name apart.
    QStringList rowTexts() const;
    // Takes the row at `row` as the user's pick.
    void pickRow(int row);

signals:
    // A group was picked; `isNew` when it is the search text to add as a new group.
    void picked(const QString &name, bool isNew);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    QStringList m_groups;
    QString m_selected;
    QLineEdit *m_search;
    QToolButton *m_clear;
    QListWidget *m_list;
};
