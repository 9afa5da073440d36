#pragma once

#include <QPointer>
#include <QStringList>
#include <QToolButton>

#include <functional>

#include "settings_kit_logic.h"

class BottomSheet;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The sheet of the category picker: a title with "انتخاب همه" / "پاک کردن همه", a search
// field, a checkbox per matching category (or "موردی یافت نشد") and the apply button
// "اعمال (n دسته)" / "اعمال (همه)". It works on a copy of the page's selection: apply
// reports it and closes; Escape, a click outside or a drag down drop it.
class CategorySheet : public QObject {
    Q_OBJECT
public:
    CategorySheet(QWidget *anchor, const QString &title, const QStringList &categories, const QStringList &selected,
                  std::function<void(const QStringList &)> onChanged);

    BottomSheet *sheet() const { return sheet_; }
    const CategorySheetState &state() const { return state_; }
    QPushButton *selectAllButton() const { return selectAll_; }
    QLineEdit *searchField() const { return search_; }
    QListWidget *list() const { return list_; }
    QLabel *emptyLabel() const { return empty_; }
    QPushButton *applyButton() const { return apply_; }
    void apply();

private:
    void rebuild();
    CategorySheetState state_;
    std::function<void(const QStringList &)> onChanged_;
    BottomSheet *sheet_;
    QPushButton *selectAll_;
    QLineEdit *search_;
    QListWidget *list_;
    QLabel *empty_;
    QPushButton *apply_;
    bool rebuilding_ = false;
};

// A field (category icon, `label` over the summary, a down arrow) that opens the category
// sheet at 62 % of the window height, draggable between 35 % and 90 %. The summary is
// `emptyText` with nothing chosen, the one name, or "<n> دسته انتخاب شده". It shows the
// selection it is given; the sheet's apply reports a new one through `onChanged`.
class CategoryPicker : public QToolButton {
    Q_OBJECT
public:
    static inline const QColor accentColor = QColor(0xED, 0x92, 0x1B);

    CategoryPicker(const QString &label, const QStringList &categories, const QStringList &selected,
                   const QString &emptyText, std::function<void(const QStringList &)> onChanged,
                   QWidget *parent = nullptr);
    void setCategories(const QStringList &categories);
    void setSelected(const QStringList &selected);
    QStringList selected() const { return selected_; }
    QString summary() const;

    // Opens the sheet (never blocks); it lives until closed.
    CategorySheet *openSheet();
    CategorySheet *sheet() const { return sheet_; }

private:
    void refresh();
    QString label_;
    QStringList categories_;
    QStringList selected_;
    QString emptyText_;
    std::function<void(const QStringList &)> onChanged_;
    QLabel *shown_;
    QPointer<CategorySheet> sheet_;
};
