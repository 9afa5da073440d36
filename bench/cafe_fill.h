#pragma once

// The realistic bench store: a cafe's two years as the program itself would have written
// them. Every record goes through the form or state the program saves it with (the item
// and raw-ware editors' forms, the order editor's state with its line and payment forms,
// the bill editor's state and line picker, the expense form, the customer form), on a
// clock and a record-id source that the fill moves along the two years; the records are
// then put into the open boxes in batches.
//
//  - menu: 500 items in 12 groups, each at its own price (by group) and with its own
//    price levels (a colleague price on most, a large size on some drinks, a few selling
//    at another level than the first, a few with a discount), a recipe of 3 raw wares and
//    tags; saved again every six months with its prices raised (the editor keeps the price
//    history); the menu stored is the one at the end of the store's time;
//  - raw wares: 200 (25 materials in 8 grades), their costs raised with the menu;
//  - orders: about 70 a day (more on Thursdays and Fridays, growing over the two years),
//    between 8:00 and midnight with their evening peak; 70 % at tables 1 to 14 (a third of
//    those sent by the order-takers), 30 % for take-away; 1 to 8 lines, most by a tap on
//    the item grid at the item's active price, some orders by the line form with the tax
//    (9 %, 10 % from the second year) and a happy-hour discount; paid by card reader,
//    cash, card transfer, split between cash and card reader, a regular's discount or a
//    cheque; one in 40 still unpaid and one in 40 half paid (tabs), the last 20 open;
//  - customers (the first quarter of them suppliers), bills (a third sale bills, the rest
//    purchases from the suppliers, paid in every way or owing, some returns and pre-bills),
//    other expenses and incomes (rent, wages, utilities, daily buys; catering, room hire).

#include <QString>

namespace BenchStore {

struct CafeCounts {
    int orders, bills, expenses, customers;
};

// Fills the open boxes; the first `images` menu items name a picture of the items'
// picture folder (the caller writes the pictures).
void fillCafe(const CafeCounts &counts, int images);

// The fill in a line.
QString cafeDescription();

} // namespace BenchStore
