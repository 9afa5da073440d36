#pragma once

#include <QWidget>

// Wraps a page so that a click on it that no control takes removes the focus from the
// field that holds it, which ends editing.
class HideKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit HideKeyboard(QWidget *child, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
