#pragma once

#include <QString>
#include <QStringList>

#include "registry/yurn.h"

class RawWare;
class Item;
class Category;
class PrintSettings;
class InvoicePrintModel;
class Order;
class Bill;
class Shop;
class Bug;
class User;
class Pack;
class Notice;
class Note;
class Payment;

// The program's boxes (and DeletedOrders' own), opened at start and kept open for the
// run, handed out by name and typed by the record they hold. An accessor opens nothing:
// asking for a box that is not open throws the engine's YurnError.
class YurnBoxes {
public:
    // Box names, in the order start-up opens them.
    static constexpr const char *wareDb = "ware_db";
    static constexpr const char *itemDb = "item_db";
    static constexpr const char *itemCategoriesDb = "item_categories_db";
    static constexpr const char *rawCategoriesDb = "raw_categories_db";
    static constexpr const char *categorySettingsDb = "category_settings_db";
    static constexpr const char *printSettingsDb = "print_settings_db";
    static constexpr const char *invoicePrintSettingsDb = "invoice_print_settings_db";
    static constexpr const char *orderDb = "order_db";
    static constexpr const char *billDb = "bill_db";
    static constexpr const char *shopDb = "shop_db";
    static constexpr const char *bugDb = "bug_db";
    static constexpr const char *userDb = "user_db";
    static constexpr const char *customerDb = "customer_db";
    static constexpr const char *packDb = "pack_db";
    static constexpr const char *noticeDb = "notice_db";
    static constexpr const char *noteDb = "note_db";
    static constexpr const char *expenseDb = "expense_db";

    static QStringList boxNames();

    static yurn::Box<RawWare> getRawWare();
    static yurn::Box<Item> getItem();
    static yurn::Box<Category> getItemCategoriesBox();
    static yurn::Box<Category> getRawWareCategoriesBox();
    static yurn::Box<yurn::Value> getCategorySettings();
    static yurn::Box<PrintSettings> getPrintSettings();
    static yurn::Box<InvoicePrintModel> getInvoicePrintSettings();
    static yurn::Box<Order> getOrders();
    static yurn::Box<Bill> getBills();
    static yurn::Box<Shop> getShopInfo();
    static yurn::Box<Bug> getBugs();
    static yurn::Box<User> getUsers();
    static yurn::Box<User> getCustomers();
    static yurn::Box<Pack> getPack();
    static yurn::Box<Notice> getNotice();
    static yurn::Box<Note> getNotes();
    static yurn::Box<Payment> getExpenses();

    // The item categories box when it is open, otherwise the raw-ware one.
    static yurn::Box<Category> getCategories();

    // The distinct `category` texts of the menu items (or raw wares), in the order of
    // first appearance in key order.
    static QStringList getItemCategories();
    static QStringList getRawWareCategories();

    static bool isOpen(const char *name);
};
