// Screens of the menu-item and raw-ware lists: lists in both view modes, a marked
// selection, the details dialog and side panel, the sort sheet and the category menu.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>

#include <QScrollArea>

#include "common/category/category_slider.h"
#include "main_window.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "providers/value_provider.h"
#include "providers/ware_provider.h"
#include "screens/items_screen/widgets/price_history_widget.h"
#include "screens/items_screen/items_screen.h"
#include "screens/items_screen/widgets/list_sheets.h"
#include "screens/raw_ware_screen/ware_list_screen.h"
#include "services/yurn_boxes.h"
#include "shot_registry.h"

namespace {

// Looks up the current page's screen by type. It must be called again after a page has been
// replaced, since a pointer from before would belong to the old page.
template <class Screen>
Screen *current(MainWindow &window)
{
    RoutePage *page = window.navigator()->currentPage();
    return page ? qobject_cast<Screen *>(page->screen()) : nullptr;
}

// Draws a small picture, a lighter disc on a plain ground, and writes it under the given name to
// the item image folder. Without a folder it does nothing. The name needs its suffix, because
// QImage::save picks the format from it.
void samplePicture(const QString &name, const QColor &color)
{
    const auto &folder = AppProviders::value().itemsImagePath();
    if (!folder)
        return;
    QImage image(320, 320, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    // A factor of 150 makes the colour 50 percent brighter, so the disc stands out from its
    // ground.
    p.setBrush(color.lighter(150));
    p.setPen(Qt::NoPen);
    // The disc is centred: (320 - 200) / 2 = 60 on both axes.
    p.drawEllipse(60, 60, 200, 200);
    image.save(*folder + QStringLiteral("/") + name);
}

// Fills the item and raw-ware boxes that the list shots read. The order counts: the address is
// initialised before the pictures are written, since samplePicture needs the folder, and the
// categories are loaded once both boxes are filled.
void fill()
{
    AppProviders::value().initAddress();
    samplePicture(QStringLiteral("latte.png"), QColor(0x8D, 0x6E, 0x63));
    samplePicture(QStringLiteral("cake.png"), QColor(0xAD, 0x14, 0x57));
    struct Sample {
        const char *name;
        const char *category;
        double sale;
        double discount;
        const char *picture;
        const char *tag;
    };
    // The rows cover awkward cases: a cake name spelled with Arabic letter forms where its
    // category has the Persian ones, a long name, markup characters, an eight-digit price, and a
    // picture name that is not written above. An empty picture or tag means the item has none.
    const Sample items[] = {{"لاته", "نوشیدنی گرم", 185000, 0, "latte.png", "پرفروش"},
                            {"كيك شکلاتی", "کیک و دسر", 240000, 12.5, "cake.png", ""},
                            {"چای سبز", "نوشیدنی گرم", 90000, 0, "", ""},
                            {"موهیتو", "نوشیدنی سرد", 210000, 10, "", "تابستانی"},
                            {"آب‌پرتقال طبیعی با یخ فراوان", "نوشیدنی سرد", 150000, 0, "", ""},
                            {"سالاد سزار", "غذا", 320000, 0, "", ""},
                            {"اسپرسو", "نوشیدنی گرم", 120000, 0, "missing.png", ""},
                            {"Cold & Hot <b>Drink</b>", "نوشیدنی سرد", 99999999, 0, "", ""},
                            {"کیک (Vanilla)", "کیک و دسر", 95000, 0, "", ""}};
    int n = 0;
    for (const Sample &s : items) {
        auto item = std::make_shared<Item>();
        // The id follows from the position in the table, so a repeated run yields the same keys.
        // The details and price history shots look for shot-item-1, the second row, so inserting a
        // row before it changes what they show.
        item->itemId = QStringLiteral("shot-item-%1").arg(n);
        item->itemName = QString::fromUtf8(s.name);
        item->category = QString::fromUtf8(s.category);
        item->sale = s.sale;
        item->discount = s.discount;
        item->unit = QStringLiteral("عدد");
        // Each item gets its own day, from 1 March for the first row to 9 March for the ninth,
        // which gives a sort by date a definite order.
        item->modifiedDate = DateTimes::local(2024, 3, 1 + n);
        // Tests the first character, so an empty string leaves the field as the constructor set it
        // instead of storing an empty name. The tag below works the same way.
        if (*s.picture)
            item->imagePath = QString::fromUtf8(s.picture);
        if (*s.tag)
            item->tags = QStringList{QString::fromUtf8(s.tag)};
        // Only the second item, the one the price history shot opens, gets a history. Its last
        // entry equals the item's sale price of 240000.
        if (n == 1)
            item->saleHistory = QList<PriceHistory>{PriceHistory(DateTimes::local(2024, 3, 1, 10), 0, 200000),
                                                    PriceHistory(DateTimes::local(2024, 3, 9, 12), 0, 220000, 230000.0),
                                                    PriceHistory(DateTimes::local(2024, 3, 20, 9), 0, 240000, 250000.0)};
        // The box is given a shared pointer made anew in this pass, so no two entries share an
        // item.
        YurnBoxes::getItem().put(item->itemId.toStdString(), item);
        ++n;
    }
    const struct {
        const char *name;
        double quantity;
        double warning;
        const char *unit;
        // Milk is the one ware below its warning level, 3 against 5. The other three are above
        // theirs, so the lists show both states.
        double cost;
    } wares[] = {{"شیر", 3, 5, "لیتر", 60000}, {"قهوه عربیکا", 12, 2, "کیلو", 1800000}, {"شکر", 25.5, 5, "کیلو", 45000},
                 {"کاپ کاغذی", 400, 100, "عدد", 1500}};
    // The counter starts again, so the ware ids run from shot-ware-0 to shot-ware-3.
    n = 0;
    for (const auto &w : wares) {
        auto ware = std::make_shared<RawWare>();
        ware->wareId = QStringLiteral("shot-ware-%1").arg(n);
        ware->wareName = QString::fromUtf8(w.name);
        ware->quantity = w.quantity;
        ware->warningQuantity = w.warning;
        ware->unit = QString::fromUtf8(w.unit);
        ware->cost = w.cost;
        ware->category = QStringLiteral("مواد اولیه");
        ware->createDate = DateTimes::local(2024, 2, 1 + n);
        // Prices of the coffee beans over a season, two changes a couple of days apart.
        if (n == 1) {
            // The sale price equals the last entry of the history below. The wares price history
            // shot opens this ware by its id, shot-ware-1.
            ware->sale = 2100000;
            ware->saleHistory = QList<PriceHistory>{PriceHistory(DateTimes::local(2024, 2, 2, 10), 0, 1650000),
                                                    PriceHistory(DateTimes::local(2024, 3, 10, 9), 0, 1800000),
                                                    PriceHistory(DateTimes::local(2024, 3, 12, 18), 0, 1950000),
                                                    PriceHistory(DateTimes::local(2024, 4, 20, 11), 0, 2100000)};
        }
        YurnBoxes::getRawWare().put(ware->wareId.toStdString(), ware);
        ++n;
    }
    AppProviders::ware().loadCategories();
}

// Builds a shot of a list page in the given view mode. The page has already been opened when the
// step runs, so the mode is set and the page is then replaced by itself to be built anew under
// that mode. The optional then carries on from there.
Shot withMode(const char *file, const char *route, const QString &mode, std::function<QWidget *(MainWindow &)> then = {})
{
    Shot s{QString::fromLatin1(file), QString::fromLatin1(route)};
    s.then = [mode, then](MainWindow &window) -> QWidget * {
        // The mode must be set before the replace below, so that the new page is created with it.
        AppProviders::user().listViewMode = mode;
        RouteNavigator *nav = window.navigator();
        // Name and arguments are both taken from the current route, so the same page comes back
        // with the same input.
        nav->replace(nav->currentSettings().name, nav->currentSettings().arguments);
        // Runs the pending events of the page change before the follow-up step looks for the new
        // screen.
        QApplication::processEvents();
        // An empty std::function tests as false, so a shot without a follow-up step returns null.
        return then ? then(window) : nullptr;
    };
    // The view mode lives in a shared provider and would carry over into later shots, so it is put
    // back to the list.
    s.after = [] { AppProviders::user().listViewMode = QStringLiteral("list"); };
    return s;
}

} // namespace

static ShotArea items{[](QList<Shot> &shots) {
                          shots << withMode("items-list", "/items-screen", QStringLiteral("list"));
                          shots << withMode("items-grid", "/items-screen", QStringLiteral("grid"));
                          shots << withMode("items-marked", "/items-screen", QStringLiteral("grid"), [](MainWindow &w) -> QWidget * {
                              if (auto *s = current<ItemsScreen>(w)) {
                                  // Rows 0 and 2 are pressed and row 1 is left out, so marked and
                                  // unmarked cards stand side by side. This needs at least three
                                  // rows, which the nine seeded items provide.
                                  s->longPressRow(0);
                                  s->longPressRow(2);
                              }
                              return nullptr;
                          });
                          shots << withMode("items-details", "/items-screen", QStringLiteral("list"), [](MainWindow &w) -> QWidget * {
                              auto *s = current<ItemsScreen>(w);
                              if (!s)
                                  return nullptr;
                              // The row is looked up by id, so the shot does not depend on how the
                              // list is sorted.
                              s->tapRow(s->model()->rowOf(QStringLiteral("shot-item-1")));
                              // The dialog is asked for only after pending events have run, so
                              // that what the tap set off can finish.
                              QApplication::processEvents();
                              return s->detailsDialog();
                          });
                          // The price history of the selected item, its chart alone.
                          shots << withMode("items-price-history", "/items-screen", QStringLiteral("list"), [](MainWindow &w) -> QWidget * {
                              auto *s = current<ItemsScreen>(w);
                              if (!s)
                                  return nullptr;
                              s->tapRow(s->model()->rowOf(QStringLiteral("shot-item-1")));
                              QApplication::processEvents();
                              auto *chart = w.findChild<PriceHistoryWidget *>();
                              // Climbs from the chart to the nearest enclosing scroll area and
                              // scrolls it until the chart is in view. The break keeps outer
                              // scroll areas where they are. With no chart the loop is skipped and
                              // the shot returns null.
                              if (chart)
                                  for (QWidget *p = chart->parentWidget(); p; p = p->parentWidget())
                                      if (auto *area = qobject_cast<QScrollArea *>(p)) {
                                          area->ensureWidgetVisible(chart);
                                          break;
                                      }
                              // A second pass, so that the scrolling and the repaint it causes are
                              // done before the chart is handed back.
                              QApplication::processEvents();
                              return chart;
                          });
                          shots << withMode("items-sort-sheet", "/items-screen", QStringLiteral("list"), [](MainWindow &w) -> QWidget * {
                              auto *s = current<ItemsScreen>(w);
                              if (!s)
                                  return nullptr;
                              // click() runs the connected slots before it returns, so the sheet
                              // is asked for only afterwards.
                              s->sortButton()->click();
                              return s->sortButton()->sheet();
                          });
                          shots << withMode("items-category-menu", "/items-screen", QStringLiteral("list"), [](MainWindow &w) -> QWidget * {
                              auto *s = current<ItemsScreen>(w);
                              if (!s)
                                  return nullptr;
                              // The menu is opened first and then fetched from the slider, in the
                              // same order as the sort sheet.
                              s->slider()->openMenu();
                              return s->slider()->menu();
                          });
                          shots << withMode("wares-list", "/ware-list-screen", QStringLiteral("list"));
                          shots << withMode("wares-grid", "/ware-list-screen", QStringLiteral("grid"));
                          // A raw ware's price history beside the list (as a dialog in a narrow window).
                          shots << withMode("wares-price-history", "/ware-list-screen", QStringLiteral("list"), [](MainWindow &w) -> QWidget * {
                              auto *s = current<WareListScreen>(w);
                              if (!s)
                                  return nullptr;
                              s->tapRow(s->model()->rowOf(QStringLiteral("shot-ware-1")));
                              QApplication::processEvents();
                              auto *chart = w.findChild<PriceHistoryWidget *>();
                              // The window's own children are searched first. The dialog is
                              // searched separately for the case that the chart was not found
                              // there.
                              if (!chart && s->detailsDialog())
                                  chart = s->detailsDialog()->findChild<PriceHistoryWidget *>();
                              if (chart)
                                  for (QWidget *p = chart->parentWidget(); p; p = p->parentWidget())
                                      if (auto *area = qobject_cast<QScrollArea *>(p)) {
                                          area->ensureWidgetVisible(chart);
                                          break;
                                      }
                              QApplication::processEvents();
                              // With a dialog open the shot is of the dialog; with the side panel
                              // there is none, and the result is null.
                              return s->detailsDialog() ? static_cast<QWidget *>(s->detailsDialog()) : nullptr;
                          });
                          shots << withMode("wares-details", "/ware-list-screen", QStringLiteral("list"), [](MainWindow &w) -> QWidget * {
                              auto *s = current<WareListScreen>(w);
                              if (!s)
                                  return nullptr;
                              // Takes whichever ware is first, since any ware will do here, unlike
                              // in the price history shot.
                              s->tapRow(0);
                              return s->detailsDialog();
                          });
                      },
                      fill};
