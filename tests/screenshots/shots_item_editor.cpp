// The item and raw-ware editors, new and edited, with their dialogs.

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "common/widgets/custom_dialog.h"
#include "main_window.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "navigator.h"
#include "screens/items_screen/add_item_screen.h"
#include "screens/items_screen/parts/recipe_card.h"
#include "screens/items_screen/widgets/tags_bar.h"
#include "screens/raw_ware_screen/add_ware_screen.h"
#include "shot_registry.h"

namespace {

// Finds the editor on the current page. The callers ask for the base class RecordEditor, which
// qobject_cast also accepts for a derived screen; any other screen gives null.
template <class Screen>
Screen *editorOf(MainWindow &window)
{
    RoutePage *page = window.navigator()->currentPage();
    return page ? qobject_cast<Screen *>(page->screen()) : nullptr;
}

// Makes a raw ware with just the fields a recipe line uses here. The id goes through
// QLatin1String, so it must stay plain Latin text, while the name and unit are already QStrings.
RawWare ingredient(const char *id, const QString &name, const QString &unit, double cost, double demand)
{
    RawWare w;
    w.wareId = QLatin1String(id);
    w.wareName = name;
    w.unit = unit;
    w.cost = cost;
    w.demand = demand;
    return w;
}

// A filled-in item for the edit shots, with fixed dates so that it is the same on each run. Its
// two recipe lines come to 60000 * 0.2 = 12000 and 1800000 * 0.018 = 32400 by cost times demand.
Item sampleItem()
{
    Item item;
    item.itemId = QStringLiteral("shot-editor-item");
    item.itemName = QStringLiteral("کاپوچینو");
    item.category = QStringLiteral("نوشیدنی گرم");
    item.unit = QStringLiteral("فنجان");
    item.sale = 185000;
    item.sale2 = 170000;
    item.saleIndex = 0;
    item.discount = 10;
    item.quantity = 40;
    item.serial = QStringLiteral("6260001234567");
    item.description = QStringLiteral("با شیر تازه و فوم ضخیم");
    item.tags = QStringList{QStringLiteral("پرفروش"), QStringLiteral("گرم")};
    item.ingredients = {ingredient("shot-ware-0", QStringLiteral("شیر"), QStringLiteral("لیتر"), 60000, 0.2),
                        ingredient("shot-ware-1", QStringLiteral("قهوه عربیکا"), QStringLiteral("کیلو"), 1800000, 0.018)};
    item.createDate = DateTimes::local(2024, 3, 1, 10);
    // The entries run in date order, and the last one agrees with the item's current sale and
    // sale2, 185000 and 170000. Keep them in step when changing the prices above.
    item.saleHistory = QList<PriceHistory>{PriceHistory(DateTimes::local(2024, 3, 1, 10), 0, 160000),
                                            PriceHistory(DateTimes::local(2024, 4, 2, 12), 0, 175000, 160000.0),
                                            PriceHistory(DateTimes::local(2024, 5, 3, 9), 0, 185000, 170000.0)};
    return item;
}

// Reuses ingredient() for the common fields with a demand of 0, then adds the stock fields. The
// quantity of 12 lies above the warning level of 5.
RawWare sampleWare()
{
    RawWare w = ingredient("shot-editor-ware", QStringLiteral("شیر پرچرب"), QStringLiteral("لیتر"), 60000, 0);
    w.quantity = 12;
    w.warningQuantity = 5;
    w.sale = 75000;
    w.category = QStringLiteral("مواد اولیه");
    w.createDate = DateTimes::local(2024, 2, 1);
    return w;
}

// Builds a shot that opens an editor page, calls open on the editor and hands back the dialog that
// appears. The dialog is found by its Qt object name, so dialogName must equal that name exactly
// or the result is null.
Shot dialogShot(const char *file, const char *route, const char *dialogName, std::function<void(RecordEditor *)> open,
                const QVariant &argument = QVariant())
{
    Shot s{QString::fromLatin1(file), QString::fromLatin1(route)};
    s.argument = argument;
    // The callback and the name are captured as copies, because the lambda outlives this call.
    s.then = [open, name = QString::fromLatin1(dialogName)](MainWindow &window) -> QWidget * {
        auto *editor = editorOf<RecordEditor>(window);
        if (!editor)
            return nullptr;
        // The callback has to return while the dialog is still up, since the lookup comes after
        // it.
        open(editor);
        // Lets pending events run, so that the dialog gets its show and layout events before it is
        // handed back.
        QApplication::processEvents();
        return window.findChild<CustomDialog *>(name);
    };
    return s;
}

} // namespace

// This area passes no fill function: an editor shows either an empty record or the sample carried
// in the shot's argument.
static ShotArea itemEditor{[](QList<Shot> &shots) {
    Shot newItem{QStringLiteral("item-editor-new"), QStringLiteral("/add-item-screen")};
    Shot editItem{QStringLiteral("item-editor-edit"), QStringLiteral("/add-item-screen")};
    editItem.argument = QVariant::fromValue(sampleItem());
    Shot editItemScrolled{QStringLiteral("item-editor-edit-pricing"), QStringLiteral("/add-item-screen")};
    editItemScrolled.argument = QVariant::fromValue(sampleItem());
    editItemScrolled.then = [](MainWindow &window) -> QWidget * {
        // Scrolls to two thirds of the range. Multiplying first matters in integer arithmetic: a
        // maximum of 900 gives 900 * 2 / 3 = 600, while 2 / 3 on its own would be 0.
        if (auto *editor = editorOf<RecordEditor>(window))
            if (auto *scroll = editor->findChild<QScrollArea *>())
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() * 2 / 3);
        return nullptr;
    };
    // The price history's chart, scrolled into view.
    Shot editItemHistory{QStringLiteral("item-editor-edit-history"), QStringLiteral("/add-item-screen")};
    editItemHistory.argument = QVariant::fromValue(sampleItem());
    editItemHistory.then = [](MainWindow &window) -> QWidget * {
        // The chart is found by its object name and must lie inside the editor's first scroll
        // area, because ensureWidgetVisible works on that area's contents. If any of the three
        // lookups fails, the page stays unscrolled.
        if (auto *editor = editorOf<RecordEditor>(window))
            if (auto *scroll = editor->findChild<QScrollArea *>())
                if (auto *history = editor->findChild<QWidget *>(QStringLiteral("priceHistory")))
                    scroll->ensureWidgetVisible(history, 0, 0);
        return nullptr;
    };
    Shot newWare{QStringLiteral("ware-editor-new"), QStringLiteral("/add-ware-screen")};
    Shot editWare{QStringLiteral("ware-editor-edit"), QStringLiteral("/add-ware-screen")};
    editWare.argument = QVariant::fromValue(sampleWare());
    // The order here is the order in the list. Of the dialog shots only the tags dialog gets the
    // sample item, so it opens on an item with two tags; the others open on a new item.
    shots << newItem << editItem << editItemScrolled << editItemHistory << newWare << editWare
          << dialogShot("item-field-manager", "/add-item-screen", "fieldManager",
                        [](RecordEditor *e) { e->openFieldManager(); })
          << dialogShot("item-sale-labels", "/add-item-screen", "saleLabels", [](RecordEditor *e) { e->openSaleLabels(); })
          << dialogShot("item-tags-dialog", "/add-item-screen", "tagsDialog",
                        [](RecordEditor *e) { e->tagsBar()->openPanel(); }, QVariant::fromValue(sampleItem()))
          << dialogShot("item-ingredient-dialog", "/add-item-screen", "ingredientDialog",
                        [](RecordEditor *e) { e->recipeCard()->openDialog(); });
}};
