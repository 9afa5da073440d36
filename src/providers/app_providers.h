#pragma once

class WareProvider;
class UserProvider;
class FilterProvider;
class SettingProvider;
class PrinterProvider;
class WaiterProvider;
class ValueProvider;

// The app-wide state objects. Each is made with its defaults the first time it is
// asked for and lives until reset() (the end of the run, or between tests). The LAN
// link's client and server state objects are kept by that link's own code.
class AppProviders {
public:
    static WareProvider &ware();
    static UserProvider &user();
    static FilterProvider &filter();
    static SettingProvider &setting();
    static PrinterProvider &printer();
    static WaiterProvider &waiter();
    static ValueProvider &value();

    // Makes every state object in start-up order and lets the money formatting read the
    // shop currency from the user state.
    static void createAll();

    // Destroys them all; the next request makes fresh ones.
    static void reset();
};
