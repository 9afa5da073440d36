// Screens of the categories: the category management screen (groups, tags, the
// editor), the category selector's sheet, the custom order (flat and grouped) and the
// barcode scanner.
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include "common/category/modern_category_selector.h"
#include "common/scanner/barcode_scanner_screen.h"
#include "main_window.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"
#include "screens/category_management_screen/category_management_screen.h"
#include "screens/category_management_screen/category_rows_model.h"
#include "screens/items_screen/sort_item/sort_item_model.h"
#include "screens/items_screen/sort_item/sort_item_screen.h"
#include "services/yurn_boxes.h"
#include "shot_registry.h"

namespace {

// Gives the screen of the navigator's current page as the requested type. The result is null when
// there is no page or when qobject_cast finds a screen of another class, so callers test it before
// use.
template <class Screen>
Screen *current(MainWindow &window)
{
    RoutePage *page = window.navigator()->currentPage();
    return page ? qobject_cast<Screen *>(page->screen()) : nullptr;
}

// Seeds the four groups, one description and three tags that the shots below show. Existing
// categories are loaded first, and the new ones are then added on top of them.
void fill()
{
    WareProvider &ware = AppProviders::ware();
    ware.loadCategories();
    // These are narrow string literals, so they pass through QString::fromUtf8 and must reach the
    // compiler as UTF-8.
    for (const char *name : {"نوشیدنی گرم", "نوشیدنی سرد", "کیک و دسر", "غذا"})
        ware.addGroup(QString::fromUtf8(name), false);
    // The name must match one of the groups added in the loop above, otherwise the description is
    // silently left out.
    if (auto g = ware.findCategory(QStringLiteral("کیک و دسر"), false)) {
        g->description = QStringLiteral("کیکهای روز و دسرهای سرد");
        // The storage key is taken from the group just found, of which only the description has
        // changed.
        ware.saveCategory(*g, false, g->storageKey());
    }
    ware.updateTagList({QStringLiteral("پرفروش"), QStringLiteral("تابستانی"), QStringLiteral("پیشنهاد سرآشپز")}, false);
}

// Copies the stored items by value into a list, leaving out null entries. The list is a snapshot:
// later changes to the box do not reach it.
QList<Item> storedItems()
{
    QList<Item> items;
    for (const auto &i : YurnBoxes::getItem().values())
        if (i)
            items << *i;
    return items;
}

// Builds a shot that starts on the home page and opens the sort screen from there with the stored
// items.
Shot sortShot(const char *file, bool grouped)
{
    Shot s{QString::fromLatin1(file), QStringLiteral("/home-screen")};
    // The flag is captured by value because the lambda runs long after this function has returned.
    // The items are read inside the lambda too, so they are those stored when the shot is taken.
    s.then = [grouped](MainWindow &w) -> QWidget * {
        w.navigator()->open(QStringLiteral("/sort-ware-screen"), QVariant::fromValue(storedItems()));
        // The lookup has to follow open(), since it asks for the page that is current now. The
        // flat shot skips the whole block.
        if (auto *screen = current<SortItemScreen>(w); screen && grouped) {
            screen->state().setGrouped(true);
            // One group is toggled so that it differs from the others. The check for an empty
            // order is needed because QList::first() must not be called on an empty list.
            if (!screen->state().groupOrder().isEmpty())
                screen->state().toggleGroup(screen->state().groupOrder().first());
            // The reload comes last, so the rows are built from both state changes above.
            screen->model()->reload();
        }
        return nullptr;
    };
    return s;
}

} // namespace

// This object is constructed during static initialization. The shots are therefore listed in a
// lambda that runs only when it is called, and fill is handed over as a pointer instead of being
// run here.
static ShotArea categories{[](QList<Shot> &shots) {
                               shots << Shot{QStringLiteral("categories-groups"), QStringLiteral("/CategoryManagementScreen")};
                               Shot tags{QStringLiteral("categories-tags"), QStringLiteral("/CategoryManagementScreen")};
                               tags.then = [](MainWindow &w) -> QWidget * {
                                   if (auto *s = current<CategoryManagementScreen>(w))
                                       s->setShowTags(true);
                                   return nullptr;
                               };
                               shots << tags;
                               Shot editor{QStringLiteral("categories-editor"), QStringLiteral("/CategoryManagementScreen")};
                               editor.then = [](MainWindow &w) -> QWidget * {
                                   auto *s = current<CategoryManagementScreen>(w);
                                   if (!s || s->rowsModel()->rowCount() == 0)
                                       return nullptr;
                                   // Takes the third row when there are at least three, otherwise
                                   // the first: 5 rows give index 2, 2 rows give index 0. The test
                                   // above has already ruled out an empty model, where even index
                                   // 0 would be out of range.
                                   return s->edit(s->rowsModel()->at(s->rowsModel()->rowCount() > 2 ? 2 : 0));
                               };
                               shots << editor;
                               Shot sheet{QStringLiteral("categories-selector"), QStringLiteral("/CategoryManagementScreen")};
                               sheet.then = [](MainWindow &w) -> QWidget * {
                                   auto *s = current<CategoryManagementScreen>(w);
                                   if (!s)
                                       return nullptr;
                                   // The selector is a child of the screen, which deletes it, so
                                   // nothing here has to. It stays hidden because only the sheet
                                   // it opens is wanted.
                                   auto *field = new ModernCategorySelector(false, s);
                                   field->hide();
                                   CategorySelectorSheet *opened = field->openSheet();
                                   // The search word begins the names of two seeded groups, the
                                   // hot and the cold drinks.
                                   opened->searchField()->setText(QStringLiteral("نوشیدنی"));
                                   return opened;
                               };
                               shots << sheet;
                               shots << sortShot("sort-items", false);
                               shots << sortShot("sort-items-grouped", true);
                               Shot scanner{QStringLiteral("barcode-scanner"), QStringLiteral("/home-screen")};
                               scanner.then = [](MainWindow &w) -> QWidget * {
                                   return BarcodeScannerScreen::open(&w, {});
                               };
                               shots << scanner;
                               Shot preview{QStringLiteral("barcode-scanner-preview"), QStringLiteral("/home-screen")};
                               preview.then = [](MainWindow &w) -> QWidget * {
                                   auto *screen = BarcodeScannerScreen::open(&w, {});
                                   // A grey desk with a light card in the middle stands in for the camera.
                                   QImage frame(640, 480, QImage::Format_RGB32);
                                   frame.fill(QColor(0x60, 0x60, 0x60));
                                   QPainter p(&frame);
                                   // The card is centred: (640 - 240) / 2 = 200 across and (480 -
                                   // 240) / 2 = 120 down.
                                   p.fillRect(QRect(200, 120, 240, 240), QColor(0xEE, 0xEE, 0xEE));
                                   // Painting is ended explicitly because the painter is still in
                                   // scope when the frame is handed to the screen.
                                   p.end();
                                   screen->showFrame(frame);
                                   return screen;
                               };
                               shots << preview;
                           },
                           &fill};
