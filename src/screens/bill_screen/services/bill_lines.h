#pragma once

// The rules for building a bill's lines from raw wares and menu items, shared by the
// editor's picker part, the quick add screen and the editor's merge of picked lines.
//
// A line belongs to a record by its wareId (the raw ware's wareId or the menu item's
// itemId), and by its serial. A line without a wareId (typed by hand, or from an older
// bill) belongs to the record whose trimmed name it bears. So a raw ware and a menu item
// of one name keep two lines.

#include <QList>
#include <QString>

#include "models/item.h"
#include "models/purchase.h"
#include "models/raw_ware.h"

class BillLines {
public:
    // Who a tile of the picker stands for.
    struct Key {
        QString id;   // wareId or itemId
        QString name; // the record's name
    };
    static Key keyOf(const RawWare &ware) { return {ware.wareId, ware.wareName}; }
    static Key keyOf(const Item &item) { return {item.itemId, item.itemName}; }

    // The position of the first line of the record, or −1: a line with the record's id
    // first, else a line without id bearing the record's trimmed name.
    static int indexOf(const QList<Purchase> &lines, const Key &key);
    // The sum of the quantities of the record's lines.
    static double count(const QList<Purchase> &lines, const Key &key);

    // The price a picked raw ware comes in at: its cost on a purchase bill; on a sale
    // bill its sale price, or its cost while it has no sale price above 0.
    static double wareUnitPrice(const RawWare &ware, bool isCost);
    // A new line of quantity 1 for a raw ware or a menu item (its first sale price).
    static Purchase newLine(const RawWare &ware, bool isCost);
    static Purchase newLine(const Item &item, bool isCost);

    // A tap on a tile: one more on the record's line, or a new line.
    static void addOne(QList<Purchase> &lines, const RawWare &ware, bool isCost);
    static void addOne(QList<Purchase> &lines, const Item &item, bool isCost);
    // A long press: one less, the line goes at 1 or below. False when there is no line.
    static bool takeOne(QList<Purchase> &lines, const Key &key);

    // Merges picked lines into a bill's lines: a picked line whose wareId (or, without
    // one, trimmed name) and serial match a bill line adds its quantity there; others are
    // appended.
    static void merge(QList<Purchase> &lines, const QList<Purchase> &picked);

    // The sum of the picked quantities.
    static double totalQuantity(const QList<Purchase> &lines);
};
