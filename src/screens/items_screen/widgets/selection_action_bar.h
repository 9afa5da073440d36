#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

// The bar over a list while records are marked: clear, the count " انتخاب شده", print
// the marked records and delete.
class SelectionActionBar : public QFrame {
    Q_OBJECT
public:
    explicit SelectionActionBar(QWidget *parent = nullptr);

    void setCount(int count);
    QToolButton *clearButton() const { return m_clear; }
    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *printButton() const { return m_print; }
    QString countText() const;

signals:
    void clearRequested();
    void deleteRequested();
    void printRequested();

private:
    QToolButton *m_clear;
    QLabel *m_count;
    QToolButton *m_print;
    QToolButton *m_delete;
};
