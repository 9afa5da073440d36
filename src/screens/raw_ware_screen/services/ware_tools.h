#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "models/raw_ware.h"
#include "models/ware.h"
#include "screens/items_screen/services/item_tools.h"

// The list rules of raw wares and of the ware views that the ware-list documents lay
// out: filters, sorts and grouping; plus the raw-ware side of the labels, the field map
// and deep copies. Stateless; shares the collation and the filters of ItemTools.
class WareTools {
public:
    using WareList = std::vector<std::shared_ptr<RawWare>>;

    // Category (or tag when isTag), search, then the sort label: "حروف الفبا" Persian
    // order, "موجودی کالا" stock largest first, "تاریخ ثبت" created newest first, any
    // other label modified newest first. Returns a new list; sorts are stable.
    static WareList filterList(const WareList &wares, const std::optional<QString> &search,
                               const QString &sortLabel, const QString &category, bool isTag = false);

    // The views for a document: category, tags (any of them), then the sort label with
    // dates oldest first; reversed when `reverse`. The given list is not changed.
    static QList<Ware> filterWareList(const QList<Ware> &wares, const QString &sortLabel,
                                      const QString &category, bool reverse, const QStringList &tags);

    // The views grouped by category: groups in order of first appearance, each keeping
    // the given order inside it.
    static QList<Ware> sortGroups(const QList<Ware> &wares);

    // Raw wares share the item labels and the item field map.
    static QString getSaleFieldLabel(int level) { return ItemTools::getSaleFieldLabel(level); }
    static FieldMap getActiveWareFields() { return ItemTools::getActiveItemFields(nullptr); }

    // An independent copy made through the map form.
    static RawWare copyToNewWare(const RawWare &ware);
};
