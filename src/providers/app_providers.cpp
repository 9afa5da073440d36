/*
 * Keeps one instance of each state object in a single Holder and makes it on first request, so an
 * accessor called before createAll() works too. createAll() fixes the order of making and then
 * hooks up the currency source; reset() undoes this in reverse.
 */
#include "providers/app_providers.h"

#include <memory>

#include "constants/utils.h"
#include "providers/filter_provider.h"
#include "providers/setting_provider.h"
#include "providers/user_provider.h"
#include "providers/value_provider.h"
#include "providers/ware_provider.h"

namespace {

struct Holder {
    std::unique_ptr<WareProvider> ware;
    std::unique_ptr<UserProvider> user;
    std::unique_ptr<FilterProvider> filter;
    std::unique_ptr<SettingProvider> setting;
    std::unique_ptr<PrinterProvider> printer;
    std::unique_ptr<WaiterProvider> waiter;
    std::unique_ptr<ValueProvider> value;
};

Holder &holder()
{
    static Holder h;
    return h;
}

template <class T>
T &made(std::unique_ptr<T> &slot)
{
    if (!slot)
        slot = std::make_unique<T>();
    return *slot;
}

// Asks for the user state on each call, so no pointer to it is kept across a reset().
QString shopCurrency() { return AppProviders::user().currency(); }

} // namespace

WareProvider &AppProviders::ware() { return made(holder().ware); }
UserProvider &AppProviders::user() { return made(holder().user); }
FilterProvider &AppProviders::filter() { return made(holder().filter); }
SettingProvider &AppProviders::setting() { return made(holder().setting); }
PrinterProvider &AppProviders::printer() { return made(holder().printer); }
WaiterProvider &AppProviders::waiter() { return made(holder().waiter); }
ValueProvider &AppProviders::value() { return made(holder().value); }

void AppProviders::createAll()
{
    ware();
    user();
    filter();
    setting();
    printer();
    waiter();
    value();
    utils::setCurrentCurrencySource(&shopCurrency);
}

void AppProviders::reset()
{
    // Must come first: a currency request while the objects are being destroyed would otherwise go
    // through user() and could make a new one.
    utils::setCurrentCurrencySource(nullptr);
    Holder &h = holder();
    h.value.reset();
    h.waiter.reset();
    h.printer.reset();
    h.setting.reset();
    h.filter.reset();
    h.user.reset();
    h.ware.reset();
}
