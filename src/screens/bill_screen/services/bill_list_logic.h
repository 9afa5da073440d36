#pragma once

// The bill list's figures and filters without its widgets.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "models/bill.h"

class BillListLogic {
public:
    // The five view chips, in order: every bill, final bills, pre-bills, normal bills,
    // returns.
    static QStringList viewLabels();
    // The sort labels of the list, in order; the first is the default.
    static QStringList sortLabels();

    // A bill without type counts as a sale bill.
    static QString typeOf(const Bill &bill);
    // The bills of one type, in the given (key) order.
    static std::vector<std::shared_ptr<Bill>> typeList(const std::vector<std::shared_ptr<Bill>> &all,
                                                       const QString &type);
    static bool keepsForView(const Bill &bill, int view);

    struct Figures {
        int finals = 0;
        int preBills = 0;
        double finalBalance = 0; // Σ payable of final bills, a return counting negative
    };
    static Figures figures(const std::vector<std::shared_ptr<Bill>> &typeList);

    // The shown list: searched and sorted (BillTools::filterList), then narrowed.
    static std::vector<std::shared_ptr<Bill>> shown(const std::vector<std::shared_ptr<Bill>> &typeList,
                                                    const std::optional<QString> &search, const QString &sort,
                                                    int view);
};
