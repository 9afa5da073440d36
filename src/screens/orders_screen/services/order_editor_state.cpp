#include "screens/orders_screen/services/order_editor_state.h"

#include <cmath>

#include "common/pdf/invoice_rules.h"
#include "common/time/clock.h"
#include "constants/error_reasons.h"
#include "constants/utils.h"
#include "models/record_id.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/amount_bounds.h"
#include "services/stocked_save/stocked_save.h"
#include "services/yurn_boxes.h"

namespace {

QDateTime toQt(const DateTime &d) { return DateTimes::toQDateTime(d); }
DateTime fromQt(const QDateTime &d) { return DateTimes::fromQDateTime(d); }

bool isFreeLine(const Item &line) { return line.itemId.isEmpty(); }

// The first of `lines` that reads the same as `line` (the papers' rule), or -1.
int sameLineAs(const QList<Item> &lines, const Item &line)
{
    for (int i = 0; i < lines.size(); ++i)
        if (InvoiceRules::readSame(lines[i], line))
            return i;
    return -1;
}

// The table a typed text names: a whole number in either digit set (the field writes
// Persian digits, grouped), else table 1.
std::int64_t tableNumberOf(const QString &text)
{
    const QString t = text.trimmed();
    const std::optional<double> v = t.isEmpty() ? std::nullopt : utils::stringToDouble(t);
    if (!v || *v < 0 || *v >= 9e15 || *v != std::floor(*v))
        return 1;
    return static_cast<std::int64_t>(*v);
}

} // namespace

OrderEditorState::OrderEditorState(std::shared_ptr<const Order> oldOrder, QObject *parent)
    : QObject(parent), oldOrder_(std::move(oldOrder))
{
    const QDateTime now = Clock::now();
    orderDate_ = now;
    dueDate_ = now;
    if (oldOrder_) {
        load(*oldOrder_);
        base_ = oldOrder_->toJson();
    } else {
        orderId_ = newRecordId();
        orderNumber_ = OrderTools::getOrderNumber();
        user_ = AppProviders::user().activeUser;
    }
}

void OrderEditorState::load(const Order &order)
{
    lines_.clear();
    payments_.clear();
    for (const Item &line : order.items)
        lines_.append(Item::fromMap(line.toMap())); // deep copies through the map form
    payments_ = order.payments;
    orderId_ = order.orderId;
    orderNumber_ = order.billNumber.value_or(0);
    orderDate_ = toQt(order.orderDate);
    dueDate_ = order.dueDate ? toQt(*order.dueDate) : Clock::now();
    tableText_ = utils::showCount(order.tableNumber.value_or(1));
    user_ = order.user;
    customer_ = order.customer;
    description_ = order.description.value_or(QString());
    showDescription_ = !description_.isEmpty();
    takeaway_ = order.takeaway.value_or(false);
}

void OrderEditorState::appendLine(const Item &line)
{
    lines_.append(line);
    touch();
}

void OrderEditorState::addToItemList(const QList<Item> &incoming)
{
    for (const Item &line : incoming) {
        const int at = isFreeLine(line) ? -1 : sameLineAs(lines_, line);
        if (at >= 0)
            lines_[at].quantity += line.quantity;
        else
            lines_.append(line);
    }
    touch();
}

int OrderEditorState::firstLineOf(const QString &itemId) const
{
    if (itemId.isEmpty())
        return -1;
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].itemId == itemId)
            return i;
    return -1;
}

double OrderEditorState::countOf(const QString &itemId) const
{
    double n = 0;
    if (itemId.isEmpty())
        return 0;
    for (const Item &line : lines_)
        if (line.itemId == itemId)
            n += line.quantity;
    return n;
}

Item OrderEditorState::tappedLine(const Item &menuItem)
{
    Item copy = Item::fromMap(menuItem.toMap());
    copy.sale = menuItem.activePrice(); // the line charges the item's active price level
    copy.quantity = 1;
    return copy;
}

void OrderEditorState::tapItem(const Item &menuItem)
{
    const Item copy = tappedLine(menuItem);
    const int at = sameLineAs(lines_, copy);
    if (at >= 0)
        lines_[at].quantity += 1;
    else
        lines_.append(copy);
    touch();
}

void OrderEditorState::decreaseItem(const Item &menuItem)
{
    const int at = sameLineAs(lines_, tappedLine(menuItem));
    if (at < 0)
        return;
    if (lines_[at].quantity > 1)
        lines_[at].quantity -= 1;
    else
        lines_.removeAt(at);
    touch();
}

void OrderEditorState::replaceLine(int index, const Item &line)
{
    if (index < 0 || index >= lines_.size())
        return;
    lines_[index] = line;
    touch();
}

void OrderEditorState::removeLine(int index)
{
    if (index < 0 || index >= lines_.size())
        return;
    lines_.removeAt(index);
    touch();
}

void OrderEditorState::addPayment(const Payment &payment)
{
    payments_.append(payment);
    paymentsTouched_ = true;
    touch();
}

void OrderEditorState::replacePayment(int index, const Payment &payment)
{
    // A payment saved as it was changes nothing: the order is not written for it.
    if (index < 0 || index >= payments_.size() || payments_[index] == payment)
        return;
    payments_[index] = payment;
    paymentsTouched_ = true;
    touch();
}

void OrderEditorState::removePayment(int index)
{
    if (index < 0 || index >= payments_.size())
        return;
    payments_.removeAt(index);
    paymentsTouched_ = true;
    touch();
}

void OrderEditorState::setOrderNumber(std::int64_t number)
{
    orderNumber_ = number;
    numberTyped_ = true;
    touch();
}

void OrderEditorState::setOrderDate(const QDateTime &date)
{
    orderDate_ = date;
    touch();
}

void OrderEditorState::setDueDate(const QDateTime &date)
{
    dueDate_ = date;
    touch();
}

void OrderEditorState::setTableText(const QString &text)
{
    tableText_ = text;
    touch();
}

void OrderEditorState::setTakeaway(bool value)
{
    takeaway_ = value;
    touch();
}

void OrderEditorState::setCustomer(const std::optional<User> &customer)
{
    customer_ = customer;
    touch();
}

void OrderEditorState::setDescription(const QString &text)
{
    if (text == description_)
        return;
    description_ = text;
    touch();
}

void OrderEditorState::setShowDescription(bool value)
{
    showDescription_ = value;
    touch();
}

double OrderEditorState::itemsSum() const
{
    double s = 0;
    for (const Item &l : lines_)
        s += l.quantity * l.sale;
    return s;
}

double OrderEditorState::itemsDiscount() const
{
    double s = 0;
    for (const Item &l : lines_)
        s += (l.discount.value_or(0) * 0.01) * (l.quantity * l.sale);
    return s;
}

double OrderEditorState::itemsTax() const
{
    double s = 0;
    for (const Item &l : lines_)
        s += (l.tax.value_or(0) * 0.01) * (l.quantity * l.sale);
    return s;
}

double OrderEditorState::paymentSum() const { return paymentsTotal(payments_); }
double OrderEditorState::paymentDiscount() const { return paymentsTotal(payments_, PayMethod::discount); }
double OrderEditorState::cashSum() const { return paymentsTotal(payments_, PayMethod::cash); }
double OrderEditorState::atmSum() const { return paymentsTotal(payments_, PayMethod::atm); }
double OrderEditorState::cardSum() const { return paymentsTotal(payments_, PayMethod::card); }

bool OrderEditorState::didUpdateData() const
{
    if (!oldOrder_)
        return !lines_.isEmpty() || !payments_.isEmpty();
    const Order &o = *oldOrder_;
    if (lines_.size() != o.items.size())
        return true;
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].toMap() != Item::fromMap(o.items[i].toMap()).toMap()) // both through the map form
            return true;
    if (paymentsTouched_ || payments_ != o.payments)
        return true;
    if (orderDate_ != toQt(o.orderDate))
        return true;
    if (tableNumberOf(tableText_) != o.tableNumber.value_or(1))
        return true;
    if (description_ != o.description.value_or(QString()) || customer_ != o.customer ||
        takeaway_ != o.takeaway.value_or(false) || orderNumber_ != o.billNumber.value_or(0))
        return true;
    const QDateTime storedDue = o.dueDate ? toQt(*o.dueDate) : QDateTime();
    return o.dueDate ? dueDate_ != storedDue : false;
}

std::shared_ptr<Order> OrderEditorState::buildOrder() const
{
    auto o = std::make_shared<Order>();
    o->orderId = orderId_;
    o->billNumber = orderNumber_;
    o->tableNumber = tableNumberOf(tableText_);
    o->takeaway = takeaway_;
    o->items = lines_;
    o->payments = payments_;
    o->orderDate = fromQt(orderDate_);
    o->dueDate = fromQt(dueDate_);
    o->modifiedDate = fromQt(Clock::now());
    o->user = user_;
    o->customer = customer_;
    o->description = description_;
    if (oldOrder_) {
        o->orderType = oldOrder_->orderType;
        o->tax = oldOrder_->tax;
    }
    o->isChecked = false;
    o->isDone = false;
    return o;
}

QString OrderEditorState::movedMessage(std::int64_t shown, std::int64_t given)
{
    return QStringLiteral("شماره ") + utils::toPersianDigits(QString::number(shown)) +
           QStringLiteral(" را سفارش دیگری (مثلاً سفارش گارسون) گرفت؛ این سفارش با شماره ") +
           utils::toPersianDigits(QString::number(given)) + QStringLiteral(" ذخیره شد.");
}

QStringList OrderEditorState::storedChangeLines() const
{
    if (!oldOrder_)
        return {};
    if (!storedNow_)
        return {QStringLiteral("این سفارش حذف شده است")};
    return OrderTools::storedChange(*oldOrder_, *storedNow_);
}

bool OrderEditorState::storedDiffers() const
{
    if (!oldOrder_)
        return false;
    try {
        const auto stored = YurnBoxes::getOrders().get(orderId_.toStdString());
        return (stored ? std::optional<QString>(stored->toJson()) : std::nullopt) != base_;
    } catch (const std::exception &) {
        return false;
    }
}

bool OrderEditorState::takeStored()
{
    if (!storedNow_)
        return false;
    oldOrder_ = storedNow_;
    base_ = oldOrder_->toJson();
    load(*oldOrder_);
    numberTyped_ = false;
    paymentsTouched_ = false;
    storedNow_.reset();
    emit changed();
    return true;
}

void OrderEditorState::saveOverStored()
{
    base_ = storedNow_ ? std::optional<QString>(storedNow_->toJson()) : std::nullopt;
}

OrderEditorState::SaveResult OrderEditorState::save(bool acceptTakenNumber)
{
    lastError_.clear();
    lastReason_.clear();
    movedFrom_.reset();
    if (lines_.isEmpty())
        return SaveResult::noLines;
    std::shared_ptr<const Order> stored;
    if (oldOrder_) {
        // Built on the order opened: a save over another version asks first.
        try {
            stored = YurnBoxes::getOrders().get(orderId_.toStdString());
        } catch (const std::exception &e) {
            lastError_ = QString::fromUtf8(e.what());
            lastReason_ = ErrorReasons::detail(e);
            return SaveResult::failed;
        }
        const std::optional<QString> now = stored ? std::optional<QString>(stored->toJson()) : std::nullopt;
        if (now != base_) {
            storedNow_ = stored;
            return SaveResult::storedChanged;
        }
    }
    // Nothing changed on the order opened (or taken since): the store keeps it as it is,
    // its modifiedDate included, so a waiter's next edit on that copy still fits.
    if (oldOrder_ && !didUpdateData() && base_ == oldOrder_->toJson()) {
        saved_ = std::make_shared<Order>(*oldOrder_);
        return SaveResult::saved;
    }
    // Its amounts, what it takes of each ware and the stock it leaves keep their bounds.
    const auto draft = buildOrder();
    try {
        QString why = AmountBounds::orderRefusal(draft->items, draft->payments);
        if (why.isEmpty())
            why = AmountBounds::useRefusal(draft->items);
        if (why.isEmpty())
            why = AmountBounds::stockRefusal(stored ? stored->items : QList<Item>(), draft->items);
        if (!why.isEmpty()) {
            lastError_ = lastReason_ = why;
            return SaveResult::refused;
        }
    } catch (const std::exception &e) {
        lastError_ = QString::fromUtf8(e.what());
        lastReason_ = ErrorReasons::detail(e);
        return SaveResult::failed;
    }
    const bool ownNumber = oldOrder_ && oldOrder_->billNumber.value_or(0) == orderNumber_;
    if (!ownNumber && OrderTools::isNumberTaken(orderNumber_, orderId_)) {
        if (!numberTyped_) {
            movedFrom_ = orderNumber_;
            orderNumber_ = OrderTools::getOrderNumber();
            emit changed();
        } else if (!acceptTakenNumber) {
            return SaveResult::numberTaken;
        }
    }
    auto order = buildOrder();
    try {
        StockedSave::saveOrder(order);
    } catch (const std::exception &e) {
        lastError_ = QString::fromUtf8(e.what());
        lastReason_ = ErrorReasons::detail(e);
        return SaveResult::failed;
    }
    saved_ = order;
    return SaveResult::saved;
}
