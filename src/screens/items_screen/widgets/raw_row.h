#pragma once

#include <QFrame>

#include <functional>

#include "models/raw_ware.h"

class QToolButton;

// One ingredient of a recipe as a chip: its name, the amount (always with a fraction),
// its unit and a small red delete button that calls `onDelete`.
class RawRow : public QFrame {
    Q_OBJECT
public:
    RawRow(const RawWare &ingredient, std::function<void()> onDelete, QWidget *parent = nullptr);
    QString amountText() const { return m_amount; }
    QToolButton *deleteButton() const { return m_delete; }

private:
    QString m_amount;
    QToolButton *m_delete;
};
