#pragma once

// The bill list's figures and filters without its widgets.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "screens/bill_screen/services/bill_list_index.h"

class BillListLogic {
public:
    // The five view chips, in order: every bill, final bills, pre-bills, normal bills,
    // returns.
    static QStringList viewLabels();
    // The sort labels of the list, in order; the first is the default.
    static QStringList sortLabels();

    using Rows = BillListIndex::Rows;

    // A bill without type counts as a sale bill.
    static QString typeOf(const Bill &bill);
    // The bills of one type, in the given (key) order.
    static Rows typeList(const Rows &all, const QString &type);
    static bool keepsForView(const BillListRow &bill, int view);

    struct Figures {
        int finals = 0;
        int preBills = 0;
        double finalBalance = 0; // Σ balance of final bills (BillListRow::balance: a return counts negative)
    };
    static Figures figures(const Rows &typeList);

    // The shown list: searched and sorted as BillTools::filterList searches and sorts
    // bills, then narrowed.
    static Rows shown(const Rows &typeList, const std::optional<QString> &search, const QString &sort, int view);
};
