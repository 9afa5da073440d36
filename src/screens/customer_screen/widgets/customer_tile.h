#pragma once

#include "common/widgets/c_list_tile.h"
#include "models/user.h"

// One row of the customer list: the full name, the nickname, the row number under a
// person icon, the registration date and the first phone.
class CustomerTile : public CListTile {
    Q_OBJECT
public:
    CustomerTile(const User &customer, const QString &caption, bool selected, QWidget *parent = nullptr);
    const User &customer() const { return m_customer; }
    bool isSelected() const { return m_selected; }

private:
    User m_customer;
    bool m_selected;
};
