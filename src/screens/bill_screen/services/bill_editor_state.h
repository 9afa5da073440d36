#pragma once

// The bill editor's state without its widgets: its own copies of the lines, payments and
// service charges (the stored bill stays as it is until the save), the header fields,
// the change test and the save with its stock effect. The screen shows it and calls it;
// tests drive it directly.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/bill.h"
#include "models/expense_item.h"
#include "models/payment.h"
#include "models/purchase.h"
#include "models/user.h"

class BillEditorState : public QObject {
    Q_OBJECT
public:
    // `oldBill` is the stored bill to edit, or none for a new bill; `oldCustomer` starts
    // a new bill; `type` is the type of a new bill ("cost" when none or unknown).
    explicit BillEditorState(const std::optional<Bill> &oldBill = std::nullopt,
                             const std::optional<User> &oldCustomer = std::nullopt,
                             const QString &type = QString(), QObject *parent = nullptr);

    bool isEditing() const { return oldBill_.has_value(); }
    const std::optional<Bill> &oldBill() const { return oldBill_; }

    // ---- header
    QString billType() const { return billType_; }
    bool isCost() const { return billType_ == QStringLiteral("cost"); }
    // The type is changed as it stands: the lines keep their prices.
    void setBillType(const QString &type);
    bool preBill() const { return preBill_; }
    void setPreBill(bool value);
    bool isReturned() const { return returned_; }
    void setReturned(bool value);
    const std::optional<User> &customer() const { return customer_; }
    void setCustomer(const std::optional<User> &customer);
    std::int64_t billNumber() const { return billNumber_; }
    void setBillNumber(std::int64_t number); // a number the user typed
    // The number dialog's text: rounded half away from zero. False (and nothing set) for
    // a text that holds no number.
    bool setBillNumberText(const QString &text);
    QDateTime billDate() const { return billDate_; }
    QDateTime modifiedDate() const { return modifiedDate_; }
    QDateTime deliveryDate() const { return deliveryDate_; }
    void setDeliveryDate(const QDateTime &date);
    std::optional<QDateTime> dueDate() const { return dueDate_; }
    void setDueDate(const std::optional<QDateTime> &date);
    QString description() const { return description_; }
    void setDescription(const QString &text);
    bool showDescription() const { return showDescription_; }
    void setShowDescription(bool value);

    // ---- lists, edited by position (ids may repeat or be empty)
    QList<Purchase> &lines() { return lines_; }
    const QList<Purchase> &lines() const { return lines_; }
    void setLines(const QList<Purchase> &lines);
    void replaceLine(int index, const Purchase &line);
    void removeLine(int index);
    void mergeLines(const QList<Purchase> &picked);
    const QList<Payment> &payments() const { return payments_; }
    void addPayment(const Payment &payment);
    void replacePayment(int index, const Payment &payment);
    void removePayment(int index);
    const QList<ExpenseItem> &services() const { return services_; }
    void addService(const ExpenseItem &service);
    void replaceService(int index, const ExpenseItem &service);
    void removeService(int index);
    // Tells the screen that a list changed in place (the picker part).
    void notifyChanged() { emit changed(); }

    // The bill the screen describes (for the summary, printing and saving).
    Bill bill() const;

    // Whether leaving should ask first: anything on a new bill; on a stored bill any
    // difference from it, the lines, payments, charges and dates included.
    bool didUpdateData() const;

    enum class SaveResult {
        saved,
        noCustomer,  // "طرف حساب مشخص نشده است"
        storedChanged, // the stored bill is no longer the one opened: see storedNow(),
                       // then takeStored(), or saveOverStored() and save again
        numberTaken, // a typed number another bill has: ask, then save(true)
        failed,      // a write failed: nothing changed, see lastError()
        refused,     // an amount beyond its bound (AmountBounds): nothing stored and no
                     // stock moved; lastReason() names the field
    };
    // Stores the bill with its stock effect. A proposed number another bill took
    // meanwhile moves on to the next free one. A stored bill saved with nothing changed
    // is not written again (saved all the same).
    SaveResult save(bool acceptTakenNumber = false);
    QString lastError() const { return lastError_; }
    // The failure's cause and way out as the person at the counter is told them (in
    // Persian; the internal text above goes to the error list only).
    QString lastReason() const { return lastReason_; }
    // After a save: the lines that moved no stock because several raw wares bear their
    // name, as a message, or the empty text.
    QString stockWarning() const { return stockWarning_; }

    // ---- the stored bill changed behind the editor
    // A save replaces only the stored bill it was built on: the one opened, or the one the
    // person chose to save over. When the store holds another (or none: it was deleted),
    // save() stores nothing and answers storedChanged.
    // The stored bill the last such save() found; none when it had been deleted.
    const std::optional<Bill> &storedNow() const { return storedNow_; }
    // Whether the store now holds another version than the one a save would replace
    // (false when the bill is new, or the box cannot be read: the save tells then).
    bool storedDiffers() const;
    // What it differs in from the bill opened, worded (BillTools::storedChange).
    QStringList storedChangeLines() const;
    // The person chose to lose their edits: the editor holds the stored bill, as if it had
    // been opened now. False (nothing changed) when it was deleted.
    bool takeStored();
    // The person chose to save over the stored bill as it is now: the next save()
    // replaces it (it asks again only if the bill changes once more).
    void saveOverStored();

    static QString noCustomerMessage() { return QStringLiteral("طرف حساب مشخص نشده است"); }

signals:
    void changed();

private:
    void touch() { emit changed(); }
    void load(const Bill &bill);

    std::optional<Bill> oldBill_;
    QString billType_ = QStringLiteral("cost");
    QList<Purchase> lines_;
    QList<Payment> payments_;
    QList<ExpenseItem> services_;
    std::int64_t billNumber_ = 1;
    bool numberTyped_ = false;
    std::optional<User> customer_;
    QDateTime billDate_, modifiedDate_, deliveryDate_;
    bool deliveryChosen_ = false;
    std::optional<QDateTime> dueDate_;
    bool preBill_ = false;
    bool returned_ = false;
    QString description_;
    bool showDescription_ = false;
    QString newId_;
    QString lastError_;
    QString lastReason_;
    QString stockWarning_;
    // The stored form of the bill the save may replace (none: absent from the store).
    std::optional<QString> base_;
    std::optional<Bill> storedNow_;
};
