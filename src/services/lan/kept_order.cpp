#include "services/lan/kept_order.h"

#include <QStringList>

#include "constants/utils.h"
#include "services/lan/pack_tools.h"

namespace KeptOrder {

namespace {
// The till's side of an edit when the till deleted the order: the mark, followed by "#"
// and the number the till had given it where the device heard one ("deleted#14").
bool isDeletedSide(const QVariant &element)
{
    if (element.typeId() != QMetaType::QString)
        return false;
    const QString text = element.toString();
    return text == tillDeletedMark() || text.startsWith(tillDeletedMark() + QLatin1Char('#'));
}

QVariant deletedSide(const std::optional<std::int64_t> &number)
{
    return QVariant(number ? tillDeletedMark() + QLatin1Char('#') + QString::number(*number) : tillDeletedMark());
}

std::optional<Order> decoded(const QVariant &element)
{
    if (element.typeId() != QMetaType::QString || isDeletedSide(element))
        return std::nullopt;
    return PackTools::orderOfText(element.toString());
}

std::optional<QVariant> second(const Pack &kept)
{
    if (!kept.object || kept.object->size() < 2)
        return std::nullopt;
    return kept.object->at(1);
}

} // namespace

QString tillDeletedMark() { return QStringLiteral("deleted"); }

bool holdsEdit(const Pack &kept) { return isEdit(PackTools::packToOrder(kept)); }

bool isEdit(const std::optional<Order> &first) { return first && !first->isChecked; }

std::optional<Order> tillCopy(const Pack &kept)
{
    if (!holdsEdit(kept)) {
        if (PackTools::orderState(kept) == PackTools::OrderState::deleted)
            return std::nullopt;
        return PackTools::packToOrder(kept);
    }
    const std::optional<QVariant> side = second(kept);
    return side ? decoded(*side) : std::nullopt;
}

std::optional<Order> shownOrder(const Pack &kept)
{
    std::optional<Order> shown = PackTools::packToOrder(kept);
    if (shown && holdsEdit(kept))
        if (const std::optional<Order> till = tillCopy(kept))
            shown->payments = till->payments;
    return shown;
}

bool tillDeleted(const Pack &kept)
{
    if (!holdsEdit(kept))
        return PackTools::orderState(kept) == PackTools::OrderState::deleted;
    const std::optional<QVariant> side = second(kept);
    return side && isDeletedSide(*side);
}

std::optional<std::int64_t> heardNumber(const Pack &kept)
{
    if (!holdsEdit(kept)) {
        // The till's copy (a deleted one keeps the number only where the device heard it).
        const std::optional<Order> order = PackTools::packToOrder(kept);
        return order && order->isChecked ? order->billNumber : std::nullopt;
    }
    const std::optional<QVariant> side = second(kept);
    if (!side)
        return std::nullopt;
    if (isDeletedSide(*side)) {
        bool ok = false;
        const std::int64_t number = side->toString().mid(tillDeletedMark().size() + 1).toLongLong(&ok);
        return ok ? std::optional<std::int64_t>(number) : std::nullopt;
    }
    const std::optional<Order> till = decoded(*side);
    return till ? till->billNumber : std::nullopt;
}

std::optional<QVariant> tillSide(const Pack &kept)
{
    if (holdsEdit(kept))
        return second(kept);
    if (tillDeleted(kept))
        return deletedSide(heardNumber(kept));
    if (std::optional<Order> stored = PackTools::packToOrder(kept)) {
        stored->isChecked = true;
        return QVariant(stored->toJson());
    }
    return std::nullopt;
}

void setTillSide(Pack &edit, const std::optional<QVariant> &side)
{
    if (!edit.object || edit.object->isEmpty())
        return;
    QVariantList elements{edit.object->first()};
    if (side)
        elements.append(*side);
    edit.object = elements;
}

Pack withTillSide(const Pack &kept, const std::optional<Order> &stored)
{
    Pack out = kept;
    if (stored) {
        Order copy = *stored;
        copy.isChecked = true;
        setTillSide(out, QVariant(copy.toJson()));
    } else {
        // Deleted: the number the till had given it stays known.
        setTillSide(out, deletedSide(heardNumber(kept)));
    }
    return out;
}

bool tillChangedSinceEdit(const Pack &kept)
{
    if (!holdsEdit(kept) || !second(kept))
        return false;
    if (tillDeleted(kept))
        return true;
    const std::optional<Order> stored = tillCopy(kept);
    if (!stored)
        return false;
    // Made on the till's copy: changed when the till holds another version now. Made on
    // none the till knew (a new order, or the device's own copy sent unanswered): the
    // till's copy is the device's own send when it has the same modification.
    if (const std::optional<DateTime> base = PackTools::baseOf(kept))
        return !PackTools::sameMoment(*base, stored->modifiedDate);
    if (const std::optional<DateTime> own = PackTools::ownOf(kept))
        return !PackTools::sameMoment(*own, stored->modifiedDate);
    const std::optional<Order> edit = PackTools::packToOrder(kept);
    return edit && !PackTools::sameMoment(edit->modifiedDate, stored->modifiedDate);
}

std::optional<Order> refusedEdit(const Pack &kept)
{
    const PackTools::OrderState state = PackTools::orderState(kept);
    if (holdsEdit(kept) || (state != PackTools::OrderState::outdated && state != PackTools::OrderState::deleted))
        return std::nullopt;
    const std::optional<QVariant> side = second(kept);
    return side ? decoded(*side) : std::nullopt;
}

Pack withRefusedEdit(const Pack &outdated, const std::optional<Order> &edit)
{
    Pack out = outdated;
    std::optional<QVariant> side;
    if (edit) {
        Order copy = *edit;
        copy.isChecked = false;
        side = QVariant(copy.toJson());
    }
    setTillSide(out, side);
    return out;
}

Pack keepingRefusedEdit(const Pack &kept, const Pack &taken)
{
    const std::optional<Order> edit = refusedEdit(kept);
    if (!edit)
        return taken;
    Pack out = taken;
    // Told deleted: the card says so, with the lines beside. Changed: still to enter again.
    if (PackTools::orderState(taken) != PackTools::OrderState::deleted)
        out.message = PackTools::outdatedText();
    return withRefusedEdit(out, edit);
}

bool neverStoredIfSent(const Pack &kept)
{
    if (!holdsEdit(kept) || PackTools::baseOf(kept) || tillCopy(kept) || tillDeleted(kept))
        return false;
    // A refusal for what the order holds stays until the order is changed.
    const PackTools::OrderState state = PackTools::orderState(kept);
    if (state == PackTools::OrderState::refused)
        return kept.message == PackTools::otherOwnerText();
    return state == PackTools::OrderState::pending || PackTools::ownOf(kept).has_value();
}

Pack neverStored(const Pack &kept)
{
    Pack out = kept;
    out.message = PackTools::notSentText();
    // The order's own text, without what it named of an earlier send.
    if (const std::optional<Order> order = PackTools::packToOrder(kept)) {
        Order edit = *order;
        edit.isChecked = false;
        QVariantList elements{edit.toJson()};
        if (const std::optional<QVariant> side = second(kept))
            elements.append(*side);
        out.object = elements;
    }
    return out;
}

QString linesText(const Order &order)
{
    QStringList lines;
    for (const Item &line : order.items)
        lines << utils::toPersianDigits(QString::number(line.quantity)) + QLatin1Char(' ') + line.itemName;
    return lines.join(QStringLiteral("، "));
}

QString tillChangedEditText()
{
    return PackTools::tillChangedText() +
           QStringLiteral("؛ این ویرایش روی نسخه پیشین است: با ارسال آن، سفارش کنونی صندوق به دستگاه می‌آید تا تغییر خود را روی "
                          "آن وارد کنید");
}

QString tillDeletedEditText()
{
    return QStringLiteral("این سفارش در صندوق حذف شده است؛ این ویرایش ذخیره نمی‌شود. اگر هنوز لازم است، آن را سفارش تازه ثبت کنید");
}

QString refusedLinesText(const Order &edit) { return QStringLiteral("ویرایش شما: ") + linesText(edit); }

} // namespace KeptOrder
