#pragma once

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QToolButton>

#include <functional>

class QDialog;
class QLabel;
class QListWidget;

// A field that shows a label over the current value's label and opens a sheet of
// choices. The sheet lists every value by its label (a value without a label shows
// itself) with the current one marked; choosing a row reports its value and closes the
// sheet; closing it otherwise reports nothing. The field shows what it is given.
class ModernSelectorField : public QToolButton {
    Q_OBJECT
public:
    ModernSelectorField(const QString &icon, const QString &label, const QString &value, const QStringList &items,
                        std::function<void(const QString &)> onChanged, const QColor &accent,
                        const QStringList &itemLabels = {}, QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setItems(const QStringList &items, const QStringList &itemLabels = {});
    QString value() const { return value_; }
    // The text under the label: the value's label, or the value itself when not listed.
    QString shownText() const;
    QString labelOf(int position) const;

    // Opens the sheet (non-blocking): it slides up inside the window (Escape or a click
    // outside closes it without a report). Returns the sheet's content, whose list is
    // named "choices"; it closes (and goes) when a row is chosen or it is rejected.
    QDialog *openSheet();
    QDialog *sheet() const { return sheet_; }

private:
    void refresh();
    QString icon_;
    QString label_;
    QString value_;
    QStringList items_;
    QStringList itemLabels_;
    std::function<void(const QString &)> onChanged_;
    QColor accent_;
    QLabel *caption_;
    QLabel *shown_;
    QPointer<QDialog> sheet_;
};
