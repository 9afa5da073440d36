#include "screens/bill_screen/services/bill_editor_state.h"

#include <cmath>
#include <exception>

#include "common/time/clock.h"
#include "constants/error_handler.h"
#include "constants/error_reasons.h"
#include "constants/utils.h"
#include "models/record_id.h"
#include "screens/bill_screen/services/bill_lines.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "services/amount_bounds.h"
#include "services/yurn_boxes.h"

namespace {

QDateTime toQ(const DateTime &d) { return DateTimes::toQDateTime(d); }
DateTime fromQ(const QDateTime &d) { return DateTimes::fromQDateTime(d); }
std::int64_t ms(const QDateTime &d) { return d.toMSecsSinceEpoch(); }

} // namespace

BillEditorState::BillEditorState(const std::optional<Bill> &oldBill, const std::optional<User> &oldCustomer,
                                 const QString &type, QObject *parent)
    : QObject(parent), newId_(newRecordId())
{
    const QDateTime now = Clock::now();
    billDate_ = modifiedDate_ = deliveryDate_ = now;
    if (!oldBill) {
        billType_ = (type == QStringLiteral("sale")) ? QStringLiteral("sale") : QStringLiteral("cost");
        billNumber_ = BillTools::getBillNumber();
        customer_ = oldCustomer;
        return;
    }
    load(*oldBill);
}

void BillEditorState::load(const Bill &stored)
{
    // Value copies: a record's copy carries its fields only, and its lists are values, so
    // nothing here is shared with the stored bill.
    oldBill_ = Bill(stored);
    base_ = oldBill_->toJson();
    const Bill working(stored);
    billType_ = working.type.value_or(QStringLiteral("cost"));
    lines_ = working.purchases;
    payments_ = working.payments;
    services_ = working.services;
    billNumber_ = stored.billNumber.value_or(1);
    numberTyped_ = true; // a stored number is kept as it is
    customer_ = working.user ? *working.user : User();
    billDate_ = toQ(working.billDate);
    modifiedDate_ = deliveryDate_ = Clock::now();
    if (working.modifiedDate)
        modifiedDate_ = toQ(*working.modifiedDate);
    if (working.deliveryDate)
        deliveryDate_ = toQ(*working.deliveryDate);
    deliveryChosen_ = false;
    dueDate_.reset();
    if (working.dueDate)
        dueDate_ = toQ(*working.dueDate);
    preBill_ = working.preBill.value_or(false);
    returned_ = working.isReturned.value_or(false);
    description_ = working.description;
}

QStringList BillEditorState::storedChangeLines() const
{
    if (!oldBill_)
        return {};
    if (!storedNow_)
        return {QStringLiteral("این فاکتور حذف شده است")};
    return BillTools::storedChange(*oldBill_, *storedNow_);
}

bool BillEditorState::storedDiffers() const
{
    if (!oldBill_)
        return false;
    try {
        const auto stored = YurnBoxes::getBills().get(oldBill_->billId.toStdString());
        return (stored ? std::optional<QString>(stored->toJson()) : std::nullopt) != base_;
    } catch (const std::exception &) {
        return false;
    }
}

bool BillEditorState::takeStored()
{
    if (!storedNow_)
        return false;
    const Bill stored = *storedNow_;
    storedNow_.reset();
    load(stored);
    touch();
    return true;
}

void BillEditorState::saveOverStored()
{
    base_ = storedNow_ ? std::optional<QString>(storedNow_->toJson()) : std::nullopt;
}

void BillEditorState::setBillType(const QString &type)
{
    billType_ = type;
    touch();
}

void BillEditorState::setPreBill(bool value)
{
    preBill_ = value;
    touch();
}

void BillEditorState::setReturned(bool value)
{
    returned_ = value;
    touch();
}

void BillEditorState::setCustomer(const std::optional<User> &customer)
{
    customer_ = customer;
    touch();
}

void BillEditorState::setBillNumber(std::int64_t number)
{
    billNumber_ = number;
    numberTyped_ = true;
    touch();
}

bool BillEditorState::setBillNumberText(const QString &text)
{
    const QString latin = utils::toLatinDigits(text);
    bool hasDigit = false;
    for (const QChar c : latin)
        hasDigit = hasDigit || c.isDigit();
    const std::optional<double> value = utils::stringToDouble(latin);
    if (!hasDigit || !value || !std::isfinite(*value) || std::abs(*value) > 9e15)
        return false;
    setBillNumber(static_cast<std::int64_t>(std::llround(*value)));
    return true;
}

void BillEditorState::setDeliveryDate(const QDateTime &date)
{
    deliveryDate_ = date;
    deliveryChosen_ = true;
    touch();
}

void BillEditorState::setDueDate(const std::optional<QDateTime> &date)
{
    dueDate_ = date;
    touch();
}

void BillEditorState::setDescription(const QString &text)
{
    description_ = text;
    touch();
}

void BillEditorState::setShowDescription(bool value)
{
    showDescription_ = value;
    touch();
}

void BillEditorState::setLines(const QList<Purchase> &lines)
{
    lines_ = lines;
    touch();
}

void BillEditorState::replaceLine(int index, const Purchase &line)
{
    if (index < 0 || index >= lines_.size())
        return;
    lines_[index] = line;
    touch();
}

void BillEditorState::removeLine(int index)
{
    if (index < 0 || index >= lines_.size())
        return;
    lines_.removeAt(index);
    touch();
}

void BillEditorState::mergeLines(const QList<Purchase> &picked)
{
    BillLines::merge(lines_, picked);
    touch();
}

void BillEditorState::addPayment(const Payment &payment)
{
    payments_.append(payment);
    touch();
}

void BillEditorState::replacePayment(int index, const Payment &payment)
{
    if (index < 0 || index >= payments_.size())
        return;
    payments_[index] = payment;
    touch();
}

void BillEditorState::removePayment(int index)
{
    if (index < 0 || index >= payments_.size())
        return;
    payments_.removeAt(index);
    touch();
}

void BillEditorState::addService(const ExpenseItem &service)
{
    services_.append(service);
    touch();
}

void BillEditorState::replaceService(int index, const ExpenseItem &service)
{
    if (index < 0 || index >= services_.size())
        return;
    services_[index] = service;
    touch();
}

void BillEditorState::removeService(int index)
{
    if (index < 0 || index >= services_.size())
        return;
    services_.removeAt(index);
    touch();
}

Bill BillEditorState::bill() const
{
    Bill b;
    b.purchases = lines_;
    b.payments = payments_;
    b.services = services_;
    b.billDate = fromQ(billDate_);
    b.dueDate = dueDate_ ? std::optional<DateTime>(fromQ(*dueDate_)) : std::nullopt;
    b.deliveryDate = fromQ(deliveryDate_);
    b.modifiedDate = fromQ(Clock::now());
    b.user = customer_;
    b.billNumber = billNumber_;
    b.type = billType_;
    b.preBill = preBill_;
    b.isReturned = returned_;
    b.description = description_.trimmed();
    b.billId = oldBill_ ? oldBill_->billId : newId_;
    b.storedPayable.reset();
    b.discount = 0.0;
    b.isChecked = false;
    b.isDone = false;
    b.tableNumber.reset();
    b.takeaway = false;
    b.orderType.reset();
    return b;
}

bool BillEditorState::didUpdateData() const
{
    if (!oldBill_)
        return !lines_.isEmpty() || !payments_.isEmpty() || !services_.isEmpty() || customer_.has_value() || preBill_ ||
               returned_;
    const Bill &o = *oldBill_;
    const User oldUser = o.user ? *o.user : User();
    if (!customer_ || !(*customer_ == oldUser))
        return true;
    if (!(lines_ == o.purchases) || !(payments_ == o.payments) || !(services_ == o.services))
        return true;
    if (billNumber_ != o.billNumber.value_or(1) || preBill_ != o.preBill.value_or(false) ||
        returned_ != o.isReturned.value_or(false) || billType_ != o.type.value_or(QStringLiteral("cost")))
        return true;
    if (description_.trimmed() != o.description.trimmed())
        return true;
    if (ms(billDate_) != ms(toQ(o.billDate)))
        return true;
    // a stored bill without a delivery date shows the moment of opening until one is chosen
    if (o.deliveryDate ? ms(deliveryDate_) != ms(toQ(*o.deliveryDate)) : deliveryChosen_)
        return true;
    if (o.dueDate.has_value() != dueDate_.has_value() || (dueDate_ && ms(*dueDate_) != ms(toQ(*o.dueDate))))
        return true;
    return false;
}

BillEditorState::SaveResult BillEditorState::save(bool acceptTakenNumber)
{
    lastError_.clear();
    lastReason_.clear();
    stockWarning_.clear();
    if (!customer_)
        return SaveResult::noCustomer;
    const QString id = oldBill_ ? oldBill_->billId : newId_;
    if (oldBill_) {
        // Built on the bill opened: a save over another version asks first.
        std::optional<QString> now;
        std::shared_ptr<const Bill> stored;
        try {
            stored = YurnBoxes::getBills().get(id.toStdString());
        } catch (const std::exception &e) {
            lastError_ = QString::fromUtf8(e.what());
            lastReason_ = ErrorReasons::detail(e);
            ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("ذخیره فاکتور انجام نشد")});
            return SaveResult::failed;
        }
        if (stored)
            now = stored->toJson();
        if (now != base_) {
            storedNow_.reset();
            if (stored)
                storedNow_ = Bill(*stored);
            return SaveResult::storedChanged;
        }
    }
    // Nothing changed on the bill opened (or taken since): the store keeps it as it is.
    if (oldBill_ && !didUpdateData() && base_ == oldBill_->toJson())
        return SaveResult::saved;
    // Its lines, its total and its payments keep the amount bound.
    if (const QString why = AmountBounds::billRefusal(bill()); !why.isEmpty()) {
        lastError_ = lastReason_ = why;
        return SaveResult::refused;
    }
    const bool keepsStoredNumber = oldBill_ && billNumber_ == oldBill_->billNumber.value_or(1);
    if (!keepsStoredNumber && BillTools::isNumberTaken(billNumber_, id)) {
        if (!numberTyped_) {
            billNumber_ = BillTools::getBillNumber();
            touch();
        } else if (!acceptTakenNumber) {
            return SaveResult::numberTaken;
        }
    }
    try {
        const QStringList ambiguous = BillTools::saveBill(bill());
        if (!ambiguous.isEmpty())
            stockWarning_ = QStringLiteral("موجودی این کالاها تغییر نکرد، چون چند کالای انبار همین نام را دارند: ") +
                            ambiguous.join(QStringLiteral("، "));
    } catch (const std::exception &e) {
        lastError_ = QString::fromUtf8(e.what());
        lastReason_ = ErrorReasons::detail(e);
        ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("ذخیره فاکتور انجام نشد")});
        return SaveResult::failed;
    }
    return SaveResult::saved;
}
