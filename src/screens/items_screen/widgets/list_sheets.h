#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QToolButton>

#include <functional>

#include "constants/enums.h"

// A bottom sheet of choices: a grab handle, a grey heading and one row per choice, the
// current one marked. A tap on a row reports it (also when it is the current one) and
// closes the sheet; closing it otherwise reports nothing.
class ChoiceSheet : public QDialog {
    Q_OBJECT
public:
    struct Choice {
        QString value;
        QString text;
        QString icon; // radio icons when empty
    };
    ChoiceSheet(const QString &heading, const QList<Choice> &choices, const QString &current, bool checkMark,
                QWidget *parent = nullptr);

    QList<QAbstractButton *> rows() const { return m_rows; }
    // Opens the sheet at the bottom of the parent's window.
    void openAtBottom();

signals:
    void chosen(const QString &value);

private:
    QList<QAbstractButton *> m_rows;
};

// The square buttons of the list app bars: the sort choice and the grid or list choice.
class SortButton : public QToolButton {
    Q_OBJECT
public:
    SortButton(const QStringList &options, std::function<void(const QString &)> onChange, QWidget *parent = nullptr);
    void setCurrent(const QString &sort) { m_current = sort; }
    QString current() const { return m_current; }
    // The open sheet, if any.
    ChoiceSheet *sheet() const { return m_sheet; }

private:
    QStringList m_options;
    QString m_current;
    std::function<void(const QString &)> m_onChange;
    QPointer<ChoiceSheet> m_sheet;
};

class ViewModeButton : public QToolButton {
    Q_OBJECT
public:
    explicit ViewModeButton(std::function<void(ListViewMode)> onChange, QWidget *parent = nullptr);
    void setCurrent(ListViewMode mode);
    ListViewMode current() const { return m_current; }
    ChoiceSheet *sheet() const { return m_sheet; }

private:
    ListViewMode m_current = ListViewMode::list;
    std::function<void(ListViewMode)> m_onChange;
    QPointer<ChoiceSheet> m_sheet;
};
