// The order screens: the history, the open-orders board, the editor (new and editing),
// the line and payment dialogs, quick add and the filter dialog, over a small cafe's
// sample day.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <tuple>

#include "common/time/clock.h"
#include "main_window.h"
#include "models/item.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "models/record_id.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/panels/print_panel.h"
#include "screens/present_orders/present_order_screen.h"

#include <QPushButton>
#include "screens/orders_screen/quick_add_screen.h"
#include "screens/orders_screen/panels/filter_panel.h"
#include "screens/orders_screen/services/order_filter.h"
#include "screens/orders_screen/services/order_list_index.h"
#include "providers/filter_provider.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "screens/orders_screen/panels/order_info_panel.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/date_range_picker.h"
#include <QCheckBox>
#include "common/widgets/counter_text_field.h"
#include "services/yurn_boxes.h"
#include "shot_registry.h"

namespace {

// Fills the item and order boxes with a sample menu and six orders, and lists shots of the order
// screens drawn over them. The second callable of ordersShots writes the data through the small
// builders here, while the first builds the list and reads orders back as route arguments, so the
// boxes have to be filled before the list is built. A shot's step drives the screen as a user
// would, then returns the dialog it opened, or null when the subject lies in the main window. The
// boxes and the filter provider are shared state, which is why the shot that sets a filter also
// carries a step that clears it.
Item menuItem(const QString &name, double price, int ageDays)
{
    Item i;
    i.itemId = newRecordId();
    i.itemName = name;
    i.sale = price;
    i.unit = QStringLiteral("عدد");
    i.category = QStringLiteral("نوشیدنی گرم");
    // Ages count back from the moment of the run, so the menu keeps the same relative order
    // whenever the shots are taken.
    i.createDate = DateTimes::fromQDateTime(QDateTime::currentDateTime().addDays(-ageDays));
    return i;
}

// Builds an unsaved order; the caller puts it in the box. A paid amount of zero or less leaves the
// payment list empty instead of adding a payment of nothing.
std::shared_ptr<Order> sampleOrder(std::int64_t number, std::int64_t table, QList<Item> lines, double paid, int daysAgo)
{
    auto o = std::make_shared<Order>();
    o->orderId = newRecordId();
    o->billNumber = number;
    o->tableNumber = table;
    o->items = std::move(lines);
    if (paid > 0) {
        Payment p;
        p.amount = paid;
        p.method = QStringLiteral("cash");
        o->payments = {p};
    }
    // The bill number also sets the hour: with daysAgo 0, bill 12 is dated 12 hours back and bill
    // 11 is 11 hours back, so of two orders with the same daysAgo the higher number is the older.
    // Bill 9 with daysAgo 2 lies 57 hours back. Distinct numbers thus give distinct dates without
    // a further argument.
    o->orderDate = DateTimes::fromQDateTime(QDateTime::currentDateTime().addDays(-daysAgo).addSecs(-3600 * number));
    o->modifiedDate = o->orderDate;
    return o;
}

// Makes an order line from a menu item by a round trip through its map, so the quantity is set on
// a separate Item and the menu entry stays as it was. The line takes the menu item's state at the
// time of the call, hence image paths are set before lines are made.
Item lineOf(const Item &menu, double quantity)
{
    Item l = Item::fromMap(menu.toMap());
    l.quantity = quantity;
    return l;
}

// Finds a sample order by its bill number, since its record id is made anew on each run. Null
// entries are skipped, the first match wins, and an unknown number gives a null pointer.
std::shared_ptr<Order> orderNumbered(std::int64_t number)
{
    for (const auto &o : YurnBoxes::getOrders().values())
        if (o && o->billNumber == number)
            return o;
    return nullptr;
}

// Gives whichever order the box lists first, or null when the box is empty. Shots that use it need
// some order, not a particular one; those that depend on the content ask orderNumbered instead.
std::shared_ptr<Order> firstOrder()
{
    auto orders = YurnBoxes::getOrders().values();
    return orders.empty() ? nullptr : orders.front();
}

// The label that shows `text` under root.
QWidget *walkLabel(QWidget *root, const QString &text)
{
    // The search goes through the whole tree below root and needs the exact text, colon included,
    // so a reworded label gives null and the caller has to cope with that.
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->text() == text)
            return l;
    return nullptr;
}

// Finds the dialog that a step has just opened. It looks among the top-level windows for a visible
// CustomDialog, so a closed one that has not yet been deleted is passed over. With several visible
// the first in Qt's list wins, and that list has no promised order, so a step should leave one
// open.
QWidget *topDialog(MainWindow &)
{
    // Lets pending show and layout events run first, so the dialog has its real size by the time
    // it is looked up.
    QApplication::processEvents();
    const auto dialogs = QApplication::topLevelWidgets();
    for (QWidget *w : dialogs)
        if (auto *d = qobject_cast<CustomDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

static ShotArea ordersShots{
    [](QList<Shot> &shots) {
        shots << Shot{QStringLiteral("orders-history"), QStringLiteral("/order-screen")};
        shots << Shot{QStringLiteral("orders-board"), QStringLiteral("/present-order-screen")};
        // Every open order on the board, each with its settle action.
        shots << Shot{QStringLiteral("orders-board-all"), QStringLiteral("/present-order-screen"), [](MainWindow &w) {
                          // The last tab is the one that shows the whole board. The empty check
                          // matters because last() on an empty list is not allowed.
                          if (auto *board = w.findChild<PresentOrderScreen *>())
                              if (!board->tabButtons().isEmpty())
                                  board->tabButtons().last()->click();
                          // The lambda has no written return type, so it is deduced from this
                          // value; the cast makes it QWidget * where a bare nullptr would give
                          // std::nullptr_t.
                          return static_cast<QWidget *>(nullptr);
                      }};
        shots << Shot{QStringLiteral("orders-editor-new"), QStringLiteral("/AddOrderScreen")};
        Shot edit{QStringLiteral("orders-editor-edit"), QStringLiteral("/AddOrderScreen")};
        // Evaluated while the list is built, not when the shot is taken. On an empty box the
        // variant would hold a null order pointer.
        edit.argument = QVariant::fromValue(firstOrder());
        shots << edit;
        Shot typedNames{QStringLiteral("orders-editor-typed-names"), QStringLiteral("/AddOrderScreen")};
        // Bill 14 holds the names with brackets, markup and Latin words, so the editor has to show
        // them as typed text.
        typedNames.argument = QVariant::fromValue(orderNumbered(14));
        shots << typedNames;
        shots << Shot{QStringLiteral("orders-quick-add"), QStringLiteral("quick-add-screen"), [](MainWindow &w) {
                          if (auto *quick = w.findChild<QuickAddScreen *>()) {
                              // Position 0 is added twice and position 2 once, so the picture
                              // covers a repeated add as well as a single one.
                              quick->addItemAt(0);
                              quick->addItemAt(0);
                              quick->addItemAt(2);
                          }
                          return static_cast<QWidget *>(nullptr);
                      }};
        Shot line{QStringLiteral("orders-line-dialog"), QStringLiteral("/AddOrderScreen"), [](MainWindow &w) {
                      auto *screen = w.findChild<AddOrderScreen *>();
                      // This works because openLineDialog returns with the dialog still open; a
                      // call that waited for the user to close it would leave topDialog nothing to
                      // find.
                      if (screen)
                          screen->openLineDialog();
                      return topDialog(w);
                  }};
        shots << line;
        // A letter typed after the price: the field keeps the price and says why.
        Shot refused{QStringLiteral("orders-line-dialog-refused"), QStringLiteral("/AddOrderScreen"), [](MainWindow &w) {
                         auto *screen = w.findChild<AddOrderScreen *>();
                         // Both returns of this lambda must deduce to the same type, so the early
                         // one is cast to match the QWidget * returned at the end.
                         if (!screen)
                             return static_cast<QWidget *>(nullptr);
                         screen->openLineDialog();
                         QWidget *dialog = topDialog(w);
                         auto *panel = dialog ? dialog->findChild<ItemToBillPanel *>() : nullptr;
                         if (panel) {
                             panel->priceField()->setFocus();
                             // One key event per character, as typing would give, so the field's
                             // own checks see every step on the way to 450000. The digit travels
                             // in the event's text, which is why an unknown key code is enough.
                             for (const QString &key : {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("0"),
                                                        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}) {
                                 QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
                                 // sendEvent delivers at once and does not take the event over, so
                                 // an event on the stack is fine here; postEvent would need one
                                 // from the heap.
                                 QCoreApplication::sendEvent(panel->priceField(), &press);
                             }
                             // The price settled (the caret taken to its end), then a letter.
                             QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
                             QCoreApplication::sendEvent(panel->priceField(), &end);
                             QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                             QCoreApplication::sendEvent(panel->priceField(), &letter);
                             QCoreApplication::processEvents();
                         }
                         // Returned even when the panel was not found, so the shot then shows the
                         // dialog without the typed price.
                         return dialog;
                     }};
        shots << refused;
        // A decimal typed into the table number: refused under the table's row, the number
        // kept, the totals beside it uncovered.
        shots << Shot{QStringLiteral("orders-table-refused"), QStringLiteral("/AddOrderScreen"), [](MainWindow &w) {
                          auto *screen = w.findChild<AddOrderScreen *>();
                          // The number field has no name to look up, so it is reached through its
                          // caption: find the label, go up to the row that holds it, then down to
                          // the counter in that row. A miss at one link passes null on, and the
                          // typing is skipped.
                          QWidget *label = screen ? walkLabel(screen, QStringLiteral("شماره میز:")) : nullptr;
                          auto *table = label ? label->parentWidget()->findChild<CounterTextfield *>() : nullptr;
                          if (table) {
                              table->lineEdit()->setFocus();
                              // Selecting the old number makes the first key replace it instead of
                              // adding to it.
                              table->lineEdit()->selectAll();
                              // The keys spell ۲/۵, where the slash is the Persian decimal mark,
                              // so the attempt reads as 2.5.
                              for (const QString &key : {QStringLiteral("۲"), QStringLiteral("/"), QStringLiteral("۵")}) {
                                  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
                                  QCoreApplication::sendEvent(table->lineEdit(), &press);
                              }
                              QCoreApplication::processEvents();
                          }
                          return static_cast<QWidget *>(nullptr);
                      }};
        Shot pay{QStringLiteral("orders-payment-dialog"), QStringLiteral("/AddOrderScreen"), [](MainWindow &w) {
                     auto *screen = w.findChild<AddOrderScreen *>();
                     if (screen)
                         screen->openPaymentDialog();
                     return topDialog(w);
                 }};
        // The payment dialog is opened from an editor that holds an existing order, so there is an
        // amount to pay.
        pay.argument = QVariant::fromValue(firstOrder());
        shots << pay;
        shots << Shot{QStringLiteral("orders-filter"), QStringLiteral("/order-screen"), [](MainWindow &w) {
                          OrderListIndex index;
                          // Parented to the window, which then owns the panel; the step itself
                          // does not delete it.
                          auto *panel = new FilterPanel(index.refresh(), w.window());
                          panel->showOver();
                          return topDialog(w);
                      }};
        // The creation range ticked: the field lit in its own frame, its dates in it.
        shots << Shot{QStringLiteral("orders-filter-created-range"), QStringLiteral("/order-screen"), [](MainWindow &w) {
                          OrderListIndex index;
                          auto *panel = new FilterPanel(index.refresh(), w.window());
                          panel->showOver();
                          QWidget *dialog = topDialog(w);
                          // Each link may be missing: no dialog gives no picker, and a picker may
                          // have no switch. Clicking the switch, rather than setting a value, runs
                          // the same handlers as a user's tick.
                          if (auto *picker = dialog ? dialog->findChild<CustomDateRangePicker *>() : nullptr)
                              if (picker->activeSwitch())
                                  picker->activeSwitch()->click();
                          // The tick changes how the field is drawn, so pending events are run
                          // before the dialog is handed over.
                          QApplication::processEvents();
                          return dialog;
                      }};
        // The text receipt opened from the print panel: a page over the window with its way back.
        Shot receipt{QStringLiteral("orders-text-receipt"), QStringLiteral("/AddOrderScreen"),
                     [](MainWindow &w) -> QWidget * {
                         auto o = firstOrder();
                         if (!o)
                             return nullptr;
                         // The panel is built from firstOrder, the same call that supplies the
                         // route argument below, so the editor behind and the receipt in front
                         // show one order.
                         auto *panel = new PrintPanel(o, true, w.window());
                         panel->showOver();
                         QWidget *page = panel->openTextPage();
                         QApplication::processEvents();
                         // The page may be a child widget; window() gives the top-level window
                         // that contains it, so the picture has the whole page with its frame.
                         return page ? page->window() : nullptr;
                     }};
        receipt.argument = QVariant::fromValue(firstOrder());
        shots << receipt;
        // A filter that leaves nothing: the notice under the summary row, at the top.
        shots << Shot{QStringLiteral("orders-history-filtered-empty"), QStringLiteral("/order-screen"),
                      [](MainWindow &) {
                          // A reference to the shared provider, not a copy: the filter set here
                          // stays in force after the shot until the cleanup step clears it, or
                          // later order lists would be filtered too.
                          FilterProvider &f = AppProviders::filter();
                          f.payableFilter = ButtonLogic::only(ButtonLogic::Segment::creditor);
                          // Assigning the field tells nobody, so the signal is sent by hand, and
                          // after the assignment, for listeners to read the new filter.
                          emit f.changed();
                          return static_cast<QWidget *>(nullptr);
                      },
                      [] { OrderFilter::clear(AppProviders::filter()); }};
        // The print settings opened from the print panel: a page over the panel that
        // takes input and leads back to it.
        Shot printSettings{QStringLiteral("orders-print-settings"), QStringLiteral("/AddOrderScreen"),
                           [](MainWindow &w) -> QWidget * {
                               auto o = firstOrder();
                               if (!o)
                                   return nullptr;
                               auto *panel = new PrintPanel(o, true, w.window());
                               panel->showOver();
                               // The settings page itself is returned, not the panel under it; the
                               // panel stays open because the page leads back to it.
                               return panel->openSettings();
                           }};
        printSettings.argument = QVariant::fromValue(firstOrder());
        shots << printSettings;
        Shot print{QStringLiteral("orders-print-panel"), QStringLiteral("/AddOrderScreen"), [](MainWindow &w) {
                       // Without an order no panel is made, and topDialog then finds nothing and
                       // returns null.
                       if (auto o = firstOrder())
                           (new PrintPanel(o, true, w.window()))->showOver();
                       return topDialog(w);
                   }};
        print.argument = QVariant::fromValue(firstOrder());
        shots << print;
        shots << Shot{QStringLiteral("orders-details"), QStringLiteral("/order-screen"), [](MainWindow &w) {
                          if (auto o = firstOrder())
                              (new OrderInfoPanel(o, w.window()))->showOver();
                          return topDialog(w);
                      }};
        // A long name of Latin and Persian words, a discount and a card payment: the
        // name ends in an ellipsis, and the figures add up to the remaining amount.
        shots << Shot{QStringLiteral("orders-details-long"), QStringLiteral("/order-screen"), [](MainWindow &w) {
                          // Bill 13 is picked by number because its long item name and three kinds
                          // of payment are the point of this shot.
                          if (auto o = orderNumbered(13))
                              (new OrderInfoPanel(o, w.window()))->showOver();
                          return topDialog(w);
                      }};
        Shot longEdit{QStringLiteral("orders-editor-long"), QStringLiteral("/AddOrderScreen")};
        // The same bill 13 as in the details shot, so the long name is seen in the editor's rows
        // as well.
        longEdit.argument = QVariant::fromValue(orderNumbered(13));
        shots << longEdit;
    },
    [] {
        auto items = YurnBoxes::getItem();
        // Latte and cake are not const, unlike the other items, because the photo loop below fills
        // in their image paths.
        Item latte = menuItem(QStringLiteral("لاته"), 85000, 1);
        const Item espresso = menuItem(QStringLiteral("اسپرسو دبل"), 65000, 2);
        Item cake = menuItem(QStringLiteral("کیک شکلاتی"), 120000, 3);
        // Two menu photos in the item-image folder (a latte's cream, a chocolate cake).
        if (AppProviders::value().initAddress()) {
            // The path is dereferenced, so this runs only after initAddress has succeeded;
            // otherwise the sample menu simply goes without photos.
            const QDir folder(*AppProviders::value().itemsImagePath());
            // The tuples hold pointers, so the loop writes to latte and cake themselves and not to
            // copies.
            for (auto [item, colour, file] : {std::tuple{&latte, QColor(0xC8, 0xA2, 0x7C), "latte.png"},
                                              std::tuple{&cake, QColor(0x5D, 0x3A, 0x1A), "cake.png"}}) {
                QImage photo(480, 360, QImage::Format_RGB32);
                photo.fill(QColor(0xF5, 0xEE, 0xE6));
                QPainter p(&photo);
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(colour);
                p.setPen(Qt::NoPen);
                // A circle of 300 centred on the 480 by 360 photo: (480 - 300) / 2 = 90 from the
                // left and (360 - 300) / 2 = 30 from the top.
                p.drawEllipse(QRect(90, 30, 300, 300));
                // Ends the painting before the image is saved, so the file gets the finished
                // picture.
                p.end();
                // The item gets the bare file name, without the folder, and only once the file is
                // written; a failed save leaves it without an image instead of pointing at a
                // missing file.
                if (photo.save(folder.filePath(QString::fromLatin1(file))))
                    item->imagePath = QString::fromLatin1(file);
            }
        }
        const Item tea = menuItem(QStringLiteral("چای ماسالا"), 55000, 4);
        const Item macchiato = menuItem(QStringLiteral("Caramel Macchiato با شیر بادام و سیروپ وانیل فرانسوی"), 145000, 5);
        // Names typed with brackets, markup and Latin words among the Persian menu.
        const Item drink = menuItem(QStringLiteral("Cold & Hot <b>Drink</b>"), 99999999, 6);
        const Item vanilla = menuItem(QStringLiteral("کیک (Vanilla)"), 95000, 7);
        // The box receives fresh copies keyed by item id. Later changes to the local items would
        // not reach it, so the image paths have to be set by now.
        for (const Item &i : {latte, espresso, cake, tea, macchiato, drink, vanilla})
            items.put(i.itemId.toStdString(), std::make_shared<Item>(i));
        auto orders = YurnBoxes::getOrders();
        // The four cover different payment states at menu prices. Bill 12 is 2 x 85000 + 120000 =
        // 290000 with 100000 paid, so 190000 is open. Bill 11 is 65000 and paid in full. Bill 10
        // is 3 x 55000 + 2 x 120000 = 405000 with nothing paid. Bill 9 is 85000 with 90000 paid,
        // 5000 too much.
        for (const auto &o : {sampleOrder(12, 4, {lineOf(latte, 2), lineOf(cake, 1)}, 100000, 0),
                              sampleOrder(11, 0, {lineOf(espresso, 1)}, 65000, 0),
                              sampleOrder(10, 7, {lineOf(tea, 3), lineOf(cake, 2)}, 0, 1),
                              sampleOrder(9, 2, {lineOf(latte, 1)}, 90000, 2)})
            orders.put(o->orderId.toStdString(), o);
        // The lines come to 2 x 145000 + 120000 = 410000. Cash of 200000, card 50000 and discount
        // 30000 make 280000, which leaves 130000.
        auto long13 = sampleOrder(13, 5, {lineOf(macchiato, 2), lineOf(cake, 1)}, 200000, 0);
        Payment card;
        card.amount = 50000;
        card.method = QStringLiteral("card");
        Payment discount;
        discount.amount = 30000;
        discount.method = QStringLiteral("discount");
        // Appended after the cash payment that sampleOrder made; the discount is entered as a
        // payment with its own method, not as a lower price.
        long13->payments << card << discount;
        orders.put(long13->orderId.toStdString(), long13);
        // An unpaid order with a very large figure: 99999999 + 2 x 95000 + 145000 = 100334999,
        // which tests the width of the amounts along with the names.
        auto typed14 = sampleOrder(14, 6, {lineOf(drink, 1), lineOf(vanilla, 2), lineOf(macchiato, 1)}, 0, 0);
        orders.put(typed14->orderId.toStdString(), typed14);
    }};
