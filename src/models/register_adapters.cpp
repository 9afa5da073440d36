/*
 * Creates one adapter per record type and hands it to an engine's registry as a shared pointer.
 * The form without arguments does the same with the process-wide engine, so both share a single
 * list. This must run before records are read or written through that engine, since a stored value
 * is matched to its adapter by type id.
 */
#include "models/register_adapters.h"

#include "models/bill.h"
#include "models/bug.h"
#include "models/category.h"
#include "models/device.h"
#include "models/expense_item.h"
#include "models/invoice_print_model.h"
#include "models/item.h"
#include "models/note.h"
#include "models/notice.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/price_history.h"
#include "models/print_settings.h"
#include "models/purchase.h"
#include "models/raw_ware.h"
#include "models/server_models/db.h"
#include "models/server_models/pack.h"
#include "models/shop.h"
#include "models/user.h"
#include "registry/yurn.h"

namespace RecordAdapters {

// ShopAdapter is registered before UserAdapter although a shop embeds a user, so an adapter need
// not find the types it nests at this point; they must be there once records are read or written.
// Nothing is undone when a registration throws: the adapters registered before it stay in the
// engine.
void registerAllAdapters(yurn::TypeRegistryImpl &engine)
{
    engine.registerAdapter(std::make_shared<RawWareAdapter>());
    engine.registerAdapter(std::make_shared<ItemAdapter>());
    engine.registerAdapter(std::make_shared<PriceHistoryAdapter>());
    engine.registerAdapter(std::make_shared<PaymentAdapter>());
    engine.registerAdapter(std::make_shared<BillAdapter>());
    engine.registerAdapter(std::make_shared<PurchaseAdapter>());
    engine.registerAdapter(std::make_shared<ShopAdapter>());
    engine.registerAdapter(std::make_shared<OrderAdapter>());
    engine.registerAdapter(std::make_shared<BugAdapter>());
    engine.registerAdapter(std::make_shared<NoticeAdapter>());
    engine.registerAdapter(std::make_shared<UserAdapter>());
    engine.registerAdapter(std::make_shared<PackAdapter>());
    engine.registerAdapter(std::make_shared<DBAdapter>());
    engine.registerAdapter(std::make_shared<DeviceAdapter>());
    engine.registerAdapter(std::make_shared<NoteAdapter>());
    engine.registerAdapter(std::make_shared<CategoryAdapter>());
    engine.registerAdapter(std::make_shared<ExpenseItemAdapter>());
    engine.registerAdapter(std::make_shared<PrintSettingsAdapter>());
    engine.registerAdapter(std::make_shared<InvoicePrintModelAdapter>());
}

void registerAllAdapters() { registerAllAdapters(yurn::Yurn::instance()); }

} // namespace RecordAdapters
