#include "services/yurn_boxes.h"

#include <QSet>

#include "models/bill.h"
#include "models/bug.h"
#include "models/category.h"
#include "models/invoice_print_model.h"
#include "models/item.h"
#include "models/note.h"
#include "models/notice.h"
#include "models/order.h"
#include "models/server_models/pack.h"
#include "models/payment.h"
#include "models/print_settings.h"
#include "models/raw_ware.h"
#include "models/shop.h"
#include "models/user.h"
#include "services/deleted_orders.h"

using yurn::Box;
using yurn::Yurn;

QStringList YurnBoxes::boxNames()
{
    return {QLatin1String(wareDb), QLatin1String(itemDb), QLatin1String(itemCategoriesDb),
            QLatin1String(rawCategoriesDb), QLatin1String(categorySettingsDb), QLatin1String(printSettingsDb),
            QLatin1String(invoicePrintSettingsDb), QLatin1String(orderDb), QLatin1String(billDb),
            QLatin1String(shopDb), QLatin1String(bugDb), QLatin1String(userDb), QLatin1String(customerDb),
            QLatin1String(packDb), QLatin1String(noticeDb), QLatin1String(noteDb), QLatin1String(expenseDb),
            QLatin1String(DeletedOrders::boxName)};
}

Box<RawWare> YurnBoxes::getRawWare() { return Yurn::box<RawWare>(wareDb); }
Box<Item> YurnBoxes::getItem() { return Yurn::box<Item>(itemDb); }
Box<Category> YurnBoxes::getItemCategoriesBox() { return Yurn::box<Category>(itemCategoriesDb); }
Box<Category> YurnBoxes::getRawWareCategoriesBox() { return Yurn::box<Category>(rawCategoriesDb); }
Box<yurn::Value> YurnBoxes::getCategorySettings() { return Yurn::box<yurn::Value>(categorySettingsDb); }
Box<PrintSettings> YurnBoxes::getPrintSettings() { return Yurn::box<PrintSettings>(printSettingsDb); }
Box<InvoicePrintModel> YurnBoxes::getInvoicePrintSettings()
{
    return Yurn::box<InvoicePrintModel>(invoicePrintSettingsDb);
}
Box<Order> YurnBoxes::getOrders() { return Yurn::box<Order>(orderDb); }
Box<Bill> YurnBoxes::getBills() { return Yurn::box<Bill>(billDb); }
Box<Shop> YurnBoxes::getShopInfo() { return Yurn::box<Shop>(shopDb); }
Box<Bug> YurnBoxes::getBugs() { return Yurn::box<Bug>(bugDb); }
Box<User> YurnBoxes::getUsers() { return Yurn::box<User>(userDb); }
Box<User> YurnBoxes::getCustomers() { return Yurn::box<User>(customerDb); }
Box<Pack> YurnBoxes::getPack() { return Yurn::box<Pack>(packDb); }
Box<Notice> YurnBoxes::getNotice() { return Yurn::box<Notice>(noticeDb); }
Box<Note> YurnBoxes::getNotes() { return Yurn::box<Note>(noteDb); }
Box<Payment> YurnBoxes::getExpenses() { return Yurn::box<Payment>(expenseDb); }

Box<Category> YurnBoxes::getCategories()
{
    return Yurn::isBoxOpen(itemCategoriesDb) ? getItemCategoriesBox() : getRawWareCategoriesBox();
}

namespace {

template <class E>
QStringList distinctCategories(const Box<E> &box)
{
    QStringList out;
    QSet<QString> seen;
    for (const auto &record : box.values()) {
        if (record && !seen.contains(record->category)) {
            seen.insert(record->category);
            out.append(record->category);
        }
    }
    return out;
}

} // namespace

QStringList YurnBoxes::getItemCategories() { return distinctCategories(getItem()); }
QStringList YurnBoxes::getRawWareCategories() { return distinctCategories(getRawWare()); }

bool YurnBoxes::isOpen(const char *name) { return Yurn::isBoxOpen(name); }
