#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

// The bar over a list while records are marked: clear, the count " انتخاب شده" and
// delete.
class SelectionActionBar : public QFrame {
    Q_OBJECT
public:
    explicit SelectionActionBar(QWidget *parent = nullptr);

    void setCount(int count);
    QToolButton *clearButton() const { return m_clear; }
    QToolButton *deleteButton() const { return m_delete; }
    QString countText() const;

signals:
    void clearRequested();
    void deleteRequested();

private:
    QToolButton *m_clear;
    QLabel *m_count;
    QToolButton *m_delete;
};
