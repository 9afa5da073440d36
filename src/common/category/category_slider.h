#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>

#include "common/category/category_entries.h"

class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QToolButton;

class CategorySliderMenu;

// The one-line category bar of the item and raw-ware lists: a search button that opens
// a searchable drop-down of the entries (with the way into category management) and a
// row of chips, "همه" first, then the kind's tags and groups. It holds no selection of
// its own: the caller passes it in with setSelected() and hears the user's choice
// through selected(). Rebuilds whenever the categories change.
class CategorySlider : public QWidget {
    Q_OBJECT
public:
    explicit CategorySlider(bool isRaw, QWidget *parent = nullptr);

    bool isRaw() const { return m_isRaw; }
    void setSelected(const QString &name, bool isTag);
    QString selectedName() const { return m_selectedName; }
    bool selectedIsTag() const { return m_selectedIsTag; }

    const QList<CategoryEntry> &entries() const { return m_entries; }
    QList<QPushButton *> chips() const { return m_chips; }
    QToolButton *dropButton() const { return m_drop; }
    CategorySliderMenu *menu() const { return m_menu; }
    // Shows the drop-down under the search button.
    void openMenu();

signals:
    // The user picked an entry.
    void selected(const QString &name, bool isTag);
    // The drop-down closed: always with the empty text.
    void queryChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void restyleChips();
    void pick(const CategoryEntry &entry);
    void openManagement();

    bool m_isRaw;
    QString m_selectedName;
    bool m_selectedIsTag = false;
    bool m_imageMode = false;
    QList<CategoryEntry> m_entries;
    QList<QPushButton *> m_chips;
    QToolButton *m_drop;
    QScrollArea *m_scroll;
    QWidget *m_chipHost;
    QHBoxLayout *m_chipRow;
    CategorySliderMenu *m_menu;
};

// The drop-down of the bar: a search field, the management button and the entries.
class CategorySliderMenu : public QFrame {
    Q_OBJECT
public:
    explicit CategorySliderMenu(QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QToolButton *manageButton() const { return m_manage; }
    QListWidget *list() const { return m_list; }
    // The keys of the entries the search leaves visible, in order.
    QStringList visibleKeys() const;
    void fill(const QList<CategoryEntry> &entries, const QString &selectedName, bool selectedIsTag, bool imageMode);
    // Picks the list's current entry.
    void pickCurrent();

signals:
    void picked(const QString &key);
    void manage();
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applySearch();
    QList<CategoryEntry> m_entries;
    QLineEdit *m_search;
    QToolButton *m_manage;
    QListWidget *m_list;
};

// A round avatar of a category: its picture when it has one that exists (and pictures
// are wanted), else the entry's icon.
QPixmap categoryAvatar(const CategoryEntry &entry, int radius, bool useImage);
