#pragma once

// Orders as older versions of the program stored them: the lines whole, each with its
// price history and its ingredients' histories, and fewer fields, in another order. A
// test registers it in an engine of its own, beside the adapters of the lines, payments
// and users, to write such orders into a box that the current adapters then read.

#include "models/item.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/price_history.h"
#include "models/raw_ware.h"
#include "models/user.h"
#include "registry/type_registry.h"

class OlderOrderAdapter : public RecordAdapter<Order, OrderAdapter::id>
{
public:
    std::shared_ptr<Order> read(yurn::BinaryReader &reader) override { return OrderAdapter().read(reader); }
    void write(yurn::BinaryWriter &writer, const Order &x) override
    {
        using FieldValues::of;
        FieldWriter w(writer, 9);
        w.field(2, of(x.payments));
        w.field(0, of(x.items));
        w.field(5, of(x.orderDate));
        w.field(4, of(x.orderType));
        w.field(6, of(x.orderId));
        w.field(7, of(x.modifiedDate));
        w.field(9, of(x.isChecked));
        w.field(10, of(x.isDone));
        w.field(13, of(x.user));
    }

    // The adapters an engine needs to write such orders.
    static void registerWith(yurn::TypeRegistryImpl &engine)
    {
        engine.registerAdapter(std::make_shared<RawWareAdapter>());
        engine.registerAdapter(std::make_shared<ItemAdapter>());
        engine.registerAdapter(std::make_shared<PriceHistoryAdapter>());
        engine.registerAdapter(std::make_shared<PaymentAdapter>());
        engine.registerAdapter(std::make_shared<UserAdapter>());
        engine.registerAdapter(std::make_shared<OlderOrderAdapter>());
    }
};
