#pragma once

// PackTools: the order-taker's view of its "pack_db": orders kept as envelopes, their
// list filter and sort, the provisional number of a new order, and the submission
// envelope with the credential added only on the wire.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "models/order.h"
#include "models/server_models/pack.h"

class PackTools {
public:
    // The order of an "order" envelope (its first element), or none.
    static std::optional<Order> packToOrder(const Pack &pack);
    // The order a JSON text holds, or none where it does not read. The texts read last on
    // the calling thread are remembered, so reading one envelope again costs no decoding.
    static std::optional<Order> orderOfText(const QString &text);

    // The envelopes whose order's table number or order number contains the search
    // (lower-cased, blanks removed, Persian and Arabic digits read as digits), sorted in
    // descending order by the label: "تاریخ ثبت", "تاریخ ویرایش", "شماره فاکتور",
    // "شماره میز", "تاریخ تسویه"; any other label keeps the given order.
    static std::vector<Pack> filterList(std::vector<Pack> list, const QString &search, const QString &sort);
    // The same over orders decoded already (none: an envelope without an order): the
    // indexes of those shown, in their order. `heard` gives, by index, the number the
    // till gave an order whose edit is not stored yet, which the search finds too.
    static std::vector<std::size_t> filterOrders(const std::vector<const Order *> &orders, const QString &search,
                                                 const QString &sort,
                                                 const std::vector<std::optional<std::int64_t>> &heard = {});
    static QStringList sortLabels();

    // The highest billNumber among the orders of "pack_db"'s "order" envelopes, plus 1.
    static std::int64_t getOrderNumber();
    static std::int64_t nextNumber(const std::vector<Pack> &packs);

    // The "order" envelopes of "pack_db" in key order.
    static std::vector<Pack> storedOrderPacks();

    // What a submission names as the copy it was made on. `copy`: the server's copy of the
    // order the edit was made on ("baseModifiedDate"): the server refuses the edit when it
    // holds another version, and when it holds none (the till deleted it). `own`: this
    // device's own copy, which left the device unanswered ("ownModifiedDate"): the server
    // may hold it or nothing; holding nothing, it takes the order as new. Neither: a new
    // order.
    struct Base {
        std::optional<DateTime> copy;
        std::optional<DateTime> own;
    };
    // The submission envelope of an order: type "order", message "سفارش ارسال شد",
    // packId the orderId, one element (the order's JSON text, without any credential).
    // The order's text also carries what the base names, so the server can tell an edit
    // of an older copy.
    static Pack submission(const Order &order, const QString &device, const DateTime &date, const Base &base);
    static Pack submission(const Order &order, const QString &device, const DateTime &date,
                           const std::optional<DateTime> &copy = std::nullopt)
    {
        return submission(order, device, date, Base{copy, std::nullopt});
    }
    static constexpr const char *baseKey = "baseModifiedDate";
    static constexpr const char *ownKey = "ownModifiedDate";
    // The base a submission's order text carries, if any.
    static std::optional<DateTime> baseOf(const Pack &pack);
    static std::optional<DateTime> ownOf(const Pack &pack);
    // The base of the next submission of an order this device keeps as `kept`. While a
    // send of it waits for its answer on the current connection (`awaited`), the server
    // reads that send first, so the next one is made on it: its own modifiedDate. Else:
    // the server's copy as its last confirmation (or the till) brought it; else what the
    // kept submission itself named; else, for one that left the device and was not
    // refused (the server may hold it), its own modifiedDate as `own`; none for a new
    // order.
    static Base baseFor(const std::optional<Pack> &kept, bool awaited = false);
    // The server's copy the next submission names (baseFor's copy), if any.
    static std::optional<DateTime> nextBase(const std::optional<Pack> &kept) { return baseFor(kept).copy; }
    // Whether two order moments are the same as a box keeps them (whole milliseconds).
    static bool sameMoment(const DateTime &a, const DateTime &b);

    // Where an order kept on this device stands, from its envelope: never sent (no
    // envelope left the device: the message is notSentText()), sent (pending), confirmed
    // (with the server's number) or refused (the message holds the reason).
    // outdated: the server refused an edit made on an older copy and sent the order as it
    // holds it, which the device now keeps (with the reason as the envelope's message).
    // deleted: the till deleted the order (told by the server); the device keeps its last
    // copy to show what it was.
    // unasked: a confirmed order the till, asked as the device's waiter now, said is
    // another waiter's: where it stands now is not known (liveState only).
    enum class OrderState { pending, confirmed, refused, notSent, unconfirmed, outdated, deleted, unasked };
    static OrderState orderState(const Pack &pack);
    // The same, knowing whether the order waits for an answer on the current connection:
    // a sent order that does not was cut off (its connection ended, or the program
    // restarted) before it was confirmed: unconfirmed. A confirmed one the till passed
    // over as another waiter's (`passedOver`) is unasked.
    static OrderState liveState(const Pack &pack, bool awaiting, bool passedOver = false);
    // The same from the envelope's state (orderState) read already.
    static OrderState liveState(OrderState stored, bool awaiting, bool passedOver = false);
    static QString rejectionText() { return QStringLiteral("کاربر احراز نشد"); }
    // The server's refusal of a resend or edit of an order it holds under another staff
    // user than the one the password proved (the password was right): to the sending
    // device alone, naming its send.
    static QString otherOwnerText()
    {
        return QStringLiteral("این سفارش در صندوق به نام کاربر دیگری ثبت است؛ تنها همان کاربر می‌تواند آن را بفرستد");
    }
    // Said of an order the till holds under `owner` (a user name) while the device's
    // waiter is another: how to send it, or to bring its card up to date.
    // The waiter is named as the till names him (StaffNames); `owner` is what he types.
    static QString ownerNote(const QString &owner);
    // Said of an order sent as `owner` and not confirmed, while the device's waiter is
    // another: the till may hold it under him, so only he sends it again.
    static QString sentAsNote(const QString &owner);
    static QString unaskedChipText() { return QStringLiteral("وضعیت نامعلوم"); }
    static QString unaskedNote(const QString &owner);
    // The message of a submission as it leaves the device.
    static QString sentText() { return QStringLiteral("سفارش ارسال شد"); }
    static QString pendingText() { return QStringLiteral("در انتظار تایید"); }
    static QString confirmedText() { return QStringLiteral("تایید شده"); }
    static QString refusedText() { return QStringLiteral("رد شد"); }
    static QString notSentText() { return QStringLiteral("ارسال نشد"); }
    static QString unconfirmedText() { return QStringLiteral("تایید نشد"); }
    static QString outdatedChipText() { return QStringLiteral("تغییر کرد"); }
    // The server's answer to an edit made on an older copy of an order than the one it
    // holds: type outdatedType(), message outdatedText(), packId the order's, one element
    // (the order as the server holds it). Order-takers that do not know the type only log it.
    static QString outdatedType() { return QStringLiteral("outdated"); }
    static QString outdatedText()
    {
        return QStringLiteral("این سفارش در صندوق تغییر کرده است؛ سفارش کنونی صندوق به دستگاه آورده شد، "
                              "تغییر خود را دوباره روی آن وارد کنید");
    }
    static Pack outdatedNotice(const Pack &submission, const Order &stored);

    // The till deleted the order: type deletedType(), message deletedText(), packId the
    // order's, no payload. The server sends it to every device when the till deletes an
    // order, and to the sending device in answer to an edit of an order it no longer
    // holds (then with that submission's device and date). Order-takers that do not know
    // the type only log it.
    static QString deletedType() { return QStringLiteral("deleted"); }
    static QString deletedText()
    {
        return QStringLiteral("این سفارش در صندوق حذف شده است؛ چیزی از آن ذخیره نشد. اگر هنوز لازم است، آن را سفارش تازه ثبت کنید");
    }
    static QString deletedChipText() { return QStringLiteral("حذف شد"); }
    // What the card of an order the till deleted says: the till had stored it, and its
    // cashier deleted it (perhaps on purpose). deletedText() stays the word on the wire
    // and in the kept envelope, which devices and tills of every release read.
    static QString deletedAtTillText() { return QStringLiteral("صندوق این سفارش را حذف کرد"); }
    static Pack deletedNotice(const QString &orderId);
    // The till stored the order (its cashier saved it): type storedType(), message
    // tillChangedText(), packId the order's, one element (the order as stored, without its
    // customer). Sent to every device; a device keeping the order takes it. Order-takers
    // that do not know the type only log it.
    static QString storedType() { return QStringLiteral("stored"); }
    static QString tillChangedText() { return QStringLiteral("صندوق این سفارش را ویرایش کرد"); }
    static Pack storedNotice(const Order &stored);
    // What the waiter may do about an order in each of the last two states.
    static QString resendSafeText() { return QStringLiteral("ارسال دوباره بی‌خطر است: شماره و سفارش تکرار نمی‌شود"); }
    static QString notSentNote() { return QStringLiteral("از دستگاه بیرون نرفته؛ «ویرایش» و «ذخیره» آن را می‌فرستد"); }
    // Said when the server refused the typed password of a question of where the orders
    // stand.
    static QString credentialRefusedText()
    {
        return QStringLiteral("صندوق نام کاربری یا رمز عبور را نپذیرفت؛ وضعیت سفارش‌ها به‌روز نشد. "
                              "رمز درست را در صفحه «شبکه» بنویسید");
    }
    // Said beside the rejection of an order whose user was not recognised.
    static QString wrongCredentialText() { return QStringLiteral("نام کاربری یا رمز عبور اشتباه است"); }
    // The refusal's reason with what it means for the waiter.
    static QString refusalReason(const QString &reason);
    // "بررسی رمز تا ۸ ثانیه دیگر (پس از رمزهای اشتباه پیشین)" (whole seconds, rounded up).
    static QString checkWaitText(qint64 millis);

    // A device's question, when it connects, of where the orders it keeps stand: type
    // askType(), one element (a JSON text with the waiter's user copy, which carries the
    // typed password on the wire only, and "orderIds"). The server checks the password as
    // it checks an order's, and answers each order of that staff user with type
    // stateType(), packId the order's, the question's date, and one element (the order as
    // stored, without its customer; message tillChangedText() where the stored order is
    // not the copy the question names, else storedStateText()) or none when it holds no
    // such order (message deletedText() when the till deleted it, else notStoredText()),
    // or holds it under another staff user (otherWaiterStateText()).
    // Servers and order-takers that do not know the types only log them.
    static QString askType() { return QStringLiteral("ask"); }
    static QString stateType() { return QStringLiteral("state"); }
    static QString notStoredText() { return QStringLiteral("این سفارش در صندوق نیست"); }
    static QString storedStateText() { return QStringLiteral("این سفارش در صندوق ثبت است"); }
    // The answer for an order the till holds under another staff user than the one the
    // question's password proved: no order, only this word. The device asks again when
    // another waiter's password is typed.
    static QString otherWaiterStateText() { return QStringLiteral("این سفارش در صندوق به نام کاربر دیگری است"); }

    // The server's notice that an order's password check waits: type "wait", packId the
    // order's, one element (the milliseconds as text). Order-takers that do not know the
    // type only log it.
    static QString waitType() { return QStringLiteral("wait"); }
    static Pack waitNotice(const QString &packId, qint64 millis);
    static std::optional<qint64> waitMillis(const Pack &pack);

    // How the waiter is told of a refusal: the order by its table (or take-away), time
    // and first lines, then the reason.
    static QString refusalMessage(const Order &order, const QString &reason);
    // The order's short name: "میز ۴" or "بیرون‌بر", the time it was taken (as its card
    // shows it) and up to two line names.
    static QString orderName(const Order &order);

    // The text put on the wire for an envelope: for an order submission (and a device's
    // question), the user copy carries `typedPassword` and the text says the device reads
    // the answers about another staff user's order (otherOwnerKey); every other envelope
    // is its plain JSON text.
    static QString wireText(const Pack &pack, const QString &typedPassword);
    // Said (true) in a submission's or a question's text by a device that reads the
    // server's word that an order is another staff user's (otherWaiterStateText,
    // otherOwnerText). Devices of the earlier release say nothing: they read an answer
    // without an order as the order's end, so the server answers them as it did then.
    static constexpr const char *otherOwnerKey = "otherOwnerAnswers";
    // Whether a submission's or question's text `map` says so.
    static bool readsOtherOwner(const JsonMap &map);
};
