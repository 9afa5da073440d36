#pragma once

#include <QFrame>

#include "models/user.h"

// A staff user's card: picture, name, role, creation date and phone; a teal mark when
// the user is logged in. Selected cards have a teal border.
class UserTile : public QFrame {
    Q_OBJECT
public:
    UserTile(const User &user, bool selected, QWidget *parent = nullptr);
    const User &user() const { return m_user; }
    bool isSelected() const { return m_selected; }

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    User m_user;
    bool m_selected;
};
