#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class CustomIconButton;
class DropListModel;
class ActionButton;

// The options of CustomSearchBar, with their usual values.
struct CustomSearchBarOptions {
    QString hint;
    QStringList sortList;
    QStringList translatedSortList;
    QString selectedSort;
    std::function<void(const QString &)> onChange;
    std::function<void(const QString &)> onSort;
    QList<QWidget *> leading;
};

// The head of a list: a search field (a close button while it holds text, a search
// icon otherwise; every change is reported) and a sort menu with the shared
// invert-sort box; its "custom" entry carries a button that opens the menu items'
// custom order.
class CustomSearchBar : public QWidget {
    Q_OBJECT
public:
    using Options = CustomSearchBarOptions;

    explicit CustomSearchBar(Options options, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    DropListModel *sortMenu() const { return m_sort; }
    QWidget *clearButton() const;
    ActionButton *customOrderButton() const { return m_customButton; }
    void setSelectedSort(const QString &key);

    // Opens the custom order of every menu item; replaceable for other program parts
    // and tests. The default takes the item box in custom order and pushes
    // "/sort-ware-screen".
    static void setCustomOrderOpener(std::function<void(QWidget *)> opener);
    static void openCustomOrder(QWidget *from);

private:
    void refreshStart();
    Options m_options;
    QLineEdit *m_edit;
    CustomIconButton *m_clear;
    QAction *m_searchIcon = nullptr;
    DropListModel *m_sort;
    ActionButton *m_customButton = nullptr;
};
