#pragma once

#include <QFrame>
#include <QWidget>

// The active user's round picture on the order-taker's side bar: a white ring around the
// brand orange, with the user's picture or the brand mark.
class WaiterAvatarHolder : public QWidget {
    Q_OBJECT
public:
    explicit WaiterAvatarHolder(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {100, 100}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The order-taker edition's side bar: the active user with the avatar, the user and
// settings buttons, and the contact row.
class WaiterSideBarPanel : public QFrame {
    Q_OBJECT
public:
    explicit WaiterSideBarPanel(QWidget *parent = nullptr);
    // Shows the panel at the top start corner of its parent.
    void showOver();
};
