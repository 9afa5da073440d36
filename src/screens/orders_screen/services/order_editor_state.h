#pragma once

// The order editor's state without its widgets: the lines and payments being edited
// (copies: the stored order stays as it is until the save), the header fields, the
// totals, the leave guard and the save. The screen shows it and calls it; tests drive it
// directly.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "models/item.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/user.h"

class OrderEditorState : public QObject {
    Q_OBJECT
public:
    // `oldOrder` is the stored order to edit, or null for a new order.
    explicit OrderEditorState(std::shared_ptr<const Order> oldOrder = nullptr, QObject *parent = nullptr);

    const std::shared_ptr<const Order> &oldOrder() const { return oldOrder_; }
    bool isEditing() const { return oldOrder_ != nullptr; }

    // ---- lines
    const QList<Item> &lines() const { return lines_; }
    // Appends a line (the line dialog's result), even when one of the same item exists.
    void appendLine(const Item &line);
    // Merges lines (the quick-add result): a line that reads the same as one already
    // listed (InvoiceRules::readSame: the same item, name, price, discount, tax and unit)
    // adds its quantity to the first such line; others are appended. A free line (no menu
    // item) never merges.
    void addToItemList(const QList<Item> &incoming);
    // The item grid: a tap adds 1 to the first line that reads the same as the item priced
    // at its active level, or appends such a copy (a line renamed or repriced for this
    // order stays as it is); a decrease takes 1 back from that same line (a line renamed or
    // repriced is never touched; without such a line nothing changes) or removes it.
    void tapItem(const Item &menuItem);
    void decreaseItem(const Item &menuItem);
    double countOf(const QString &itemId) const;
    int firstLineOf(const QString &itemId) const; // -1 when none
    void replaceLine(int index, const Item &line);
    void removeLine(int index);

    // ---- payments (by position: stored payments may share one id)
    const QList<Payment> &payments() const { return payments_; }
    void addPayment(const Payment &payment);
    void replacePayment(int index, const Payment &payment);
    void removePayment(int index);

    // ---- header fields
    std::int64_t orderNumber() const { return orderNumber_; }
    // A number the user typed; a proposed number moves on when another order takes it.
    void setOrderNumber(std::int64_t number);
    QDateTime orderDate() const { return orderDate_; }
    void setOrderDate(const QDateTime &date);
    QDateTime dueDate() const { return dueDate_; }
    void setDueDate(const QDateTime &date);
    QString tableText() const { return tableText_; }
    void setTableText(const QString &text);
    bool isTakeaway() const { return takeaway_; }
    void setTakeaway(bool value);
    const std::optional<User> &user() const { return user_; }
    const std::optional<User> &customer() const { return customer_; }
    void setCustomer(const std::optional<User> &customer);
    QString description() const { return description_; }
    void setDescription(const QString &text);
    bool showDescription() const { return showDescription_; }
    void setShowDescription(bool value);

    // ---- totals (in list order, 0 for empty lists)
    double itemsSum() const;
    double itemsDiscount() const;
    double itemsTax() const;
    double paymentSum() const;
    double paymentDiscount() const;
    double cashSum() const;
    double atmSum() const;
    double cardSum() const;
    double discount() const { return paymentDiscount() + itemsDiscount(); }
    double payable() const { return itemsSum() - paymentSum() - itemsDiscount() + itemsTax(); }

    // Whether leaving should ask first.
    bool didUpdateData() const;

    // The order the state describes: the stored order's id (or a new one), number,
    // table (1 when the text is no whole number), lines, payments, dates, users and
    // description; the stored order's type and tax are kept.
    std::shared_ptr<Order> buildOrder() const;

    enum class SaveResult {
        saved,
        noLines,         // "لیست آیتم‌ها خالی است!"
        storedChanged,   // the stored order is no longer the one opened: see storedNow(),
                         // then takeStored(), or saveOverStored() and save again
        numberTaken,     // a typed number another order has: ask, then save(true)
        failed,          // a write failed: nothing changed, see lastError()
        refused,         // an amount beyond its bound (AmountBounds): nothing stored and no
                         // stock moved; lastReason() names the field
    };
    // Stores the order with its stock effect. A proposed number that another order took
    // meanwhile moves on to the next free one (movedFrom() then holds the one shown).
    // A stored order saved with nothing changed is not written again (saved all the same).
    SaveResult save(bool acceptTakenNumber = false);
    QString lastError() const { return lastError_; }
    // The failure's cause and way out as the person at the counter is told them (in
    // Persian; the internal text above goes to the error list only).
    QString lastReason() const { return lastReason_; }
    // The number the editor showed when the last save had to give the order another.
    std::optional<std::int64_t> movedFrom() const { return movedFrom_; }
    // "شماره ۲۵ را سفارش دیگری گرفت؛ این سفارش با شماره ۲۶ ذخیره شد."
    static QString movedMessage(std::int64_t shown, std::int64_t given);
    QString orderId() const { return orderId_; }
    std::shared_ptr<Order> savedOrder() const { return saved_; }

    // ---- the stored order changed behind the editor
    // A save replaces only the stored order it was built on: the one opened, or the one
    // the person chose to save over. When the store holds another (a waiter's edit came
    // in, or the order was deleted), save() stores nothing and answers storedChanged.
    // The stored order found by the last save() that answered storedChanged; null when
    // it had been deleted.
    const std::shared_ptr<const Order> &storedNow() const { return storedNow_; }
    // Whether the store now holds another version than the one a save would replace
    // (false when the order is new, or the box cannot be read: the save tells then).
    bool storedDiffers() const;
    // What it differs in from the order opened, worded (OrderTools::storedChange).
    QStringList storedChangeLines() const;
    // The person chose to lose their edits: the editor holds the stored order, as if it
    // had been opened now. False (nothing changed) when it was deleted.
    bool takeStored();
    // The person chose to save over the stored order as it is now: the next save()
    // replaces it (it asks again only if the order changes once more).
    void saveOverStored();

    static QString noLinesMessage() { return QStringLiteral("لیست آیتم‌ها خالی است!"); }

signals:
    void changed();

private:
    // The line a tap on the item's tile adds or raises: the item at its active price, 1 of it.
    static Item tappedLine(const Item &menuItem);
    void load(const Order &order);
    void touch() { emit changed(); }

    std::shared_ptr<const Order> oldOrder_;
    QList<Item> lines_;
    QList<Payment> payments_;
    bool paymentsTouched_ = false;
    std::int64_t orderNumber_ = 1;
    bool numberTyped_ = false;
    std::optional<std::int64_t> movedFrom_;
    QDateTime orderDate_;
    QDateTime dueDate_;
    QString tableText_ = QStringLiteral("۱");
    bool takeaway_ = false;
    std::optional<User> user_;
    std::optional<User> customer_;
    QString description_;
    bool showDescription_ = false;
    QString orderId_;
    QString lastError_;
    QString lastReason_;
    std::shared_ptr<Order> saved_;
    // The stored form of the order the save may replace (none: absent from the store).
    std::optional<QString> base_;
    std::shared_ptr<const Order> storedNow_;
};
