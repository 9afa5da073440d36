/*
 * Hands the customer's texts to the base row, an absent nickname or phone as an empty text, and
 * keeps a copy of the customer for its readers.
 */
#include "screens/customer_screen/widgets/customer_tile.h"

#include "screens/customer_screen/services/customer_tools.h"

CustomerTile::CustomerTile(const User &customer, const QString &caption, bool selected, QWidget *parent)
    : CListTile(selected, customer.fullName(), customer.nickName.value_or(QString()), caption,
                CustomerTools::dateWords(customer.createDate), customer.phone.value_or(QString()), parent),
      m_customer(customer), m_selected(selected)
{
    setObjectName(QStringLiteral("customerTile"));
    setFocusPolicy(Qt::StrongFocus);
}
