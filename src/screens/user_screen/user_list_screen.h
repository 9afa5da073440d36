/*
 * Declares the staff list screen, whose state is the search text and sort label that each rebuild
 * applies.
 */
#pragma once

#include <QWidget>

#include <optional>

class BoxWatcher;
class CustomSearchBar;
class FlowLayout;
class UserTile;

// "کاربران": the staff users as cards, searched and sorted; a card opens its editor.
class UserListScreen : public QWidget {
    Q_OBJECT
public:
    explicit UserListScreen(QWidget *parent = nullptr);

    CustomSearchBar *searchBar() const { return m_search; }
    QList<UserTile *> tiles() const;
    void setSearch(const QString &text);
    void setSort(const QString &label);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // Unset until the first search; filterList treats unset and empty alike.
    std::optional<QString> m_text;
    // Must be one of UserTools::userSortLabels(), as an unknown label leaves the list unsorted.
    QString m_sort = QStringLiteral("تاریخ ویرایش");
    CustomSearchBar *m_search;
    FlowLayout *m_flow;
    BoxWatcher *m_watcher;
    // Positioned by hand in resizeEvent.
    QWidget *m_fab;
};
