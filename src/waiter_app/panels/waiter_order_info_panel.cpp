/*
 * Shows what the device keeps of one order and lets the waiter delete that copy or open it for
 * editing. The rows come from the pack given at construction, while deleting reads the pack box
 * again, because the stored envelope may have changed since. atTill() sorts the envelope into one
 * case, and that case picks both the question before a deletion and the message after it. A
 * deletion runs from deletePack() to deleteNow(), with deleteAsked() between them when a question
 * is needed. The dialog closes with "deleted" or "edit", which tells its opener what was done.
 */
#include "waiter_app/panels/waiter_order_info_panel.h"

#include <QFormLayout>
#include <QHBoxLayout>

#include <memory>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "common/time/jalali_tools.h"
#include "common/widgets/custom_alert.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "navigator.h"
#include "screens/orders_screen/services/order_tools.h"
#include "constants/global_task.h"
#include "services/lan/client_provider.h"
#include "services/lan/kept_order.h"
#include "services/lan/pack_log_model.h"
#include "services/lan/pack_tools.h"
#include "services/lan/staff_names.h"
#include "services/yurn_boxes.h"
#include "waiter_app/services/waiter_order_saver.h"
#include "waiter_app/waiter_add_order_screen.h"

namespace {
QString dayText(const DateTime &d) { return utils::toPersianDigits(JalaliTools::formatWords(DateTimes::toQDateTime(d).date())); }

// Runs while the base class is still being constructed, so it works from the pack and the static
// infoLines() and touches no member of the panel.
QWidget *content(const Pack &pack)
{
    auto *w = new QWidget;
    auto *form = new QFormLayout(w);
    for (const auto &[label, value] : WaiterOrderInfoPanel::infoLines(pack)) {
        auto *v = new QLabel(value);
        // Descriptions and messages are free text; as plain text, any markup in them is shown
        // literally instead of being rendered.
        v->setTextFormat(Qt::PlainText);
        v->setWordWrap(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, v);
    }
    return w;
}
} // namespace

QList<QPair<QString, QString>> WaiterOrderInfoPanel::infoLines(const Pack &pack)
{
    // The pack may yield no order. Every row is still added then, with empty values where the
    // order would supply them, so the form keeps its shape.
    const std::optional<Order> o = PackTools::packToOrder(pack);
    QList<QPair<QString, QString>> rows;
    // A missing number reads as zero: no value gives "۰", and 12 gives "۱۲".
    auto num = [](std::optional<std::int64_t> n) { return utils::toPersianDigits(QString::number(n.value_or(0))); };
    // Only the cashier's confirmation gives the order its number.
    QString number;
    switch (PackTools::orderState(pack)) {
    case PackTools::OrderState::confirmed:
    case PackTools::OrderState::unasked:
        number = o ? num(o->billNumber) : QString();
        break;
    case PackTools::OrderState::outdated:
        // The number goes before the state: bill number 12 gives "۱۲؛ " followed by the outdated
        // text, and without a readable order the text stands alone.
        number = (o ? num(o->billNumber) + QStringLiteral("؛ ") : QString()) + PackTools::outdatedChipText();
        break;
    case PackTools::OrderState::deleted:
        // The till's number where the device heard it; none otherwise.
        number = (o && o->billNumber ? num(o->billNumber) + QStringLiteral("؛ ") : QString()) + PackTools::deletedChipText();
        break;
    case PackTools::OrderState::notSent:
        number = PackTools::notSentText();
        break;
    case PackTools::OrderState::unconfirmed:
        number = PackTools::unconfirmedText();
        break;
    case PackTools::OrderState::refused:
        number = PackTools::refusedText() + QStringLiteral(": ") + pack.message.value_or(QString());
        break;
    case PackTools::OrderState::pending:
        number = PackTools::pendingText();
        break;
    }
    // An edit the till has not stored: the number the till gave its order, and, when the
    // till deleted it since, that first, as on its card.
    if (KeptOrder::holdsEdit(pack)) {
        if (KeptOrder::tillDeleted(pack))
            number = PackTools::deletedChipText() + QStringLiteral("؛ ") + number;
        // Prepended last, so the row reads number, deletion, state. For a deleted order heard as
        // 12 whose edit was not sent, that is "۱۲؛ ", the deleted text, "؛ " and the not-sent
        // text.
        if (const std::optional<std::int64_t> heard = KeptOrder::heardNumber(pack))
            number = num(heard) + QStringLiteral("؛ ") + number;
    }
    rows.append({QStringLiteral("شماره سفارش"), number});
    if (o && OrderTools::isTakeaway(*o))
        rows.append({QStringLiteral("تحویل"), QStringLiteral("بیرون\u200cبر")});
    else
        rows.append({QStringLiteral("میز"), o ? num(o->tableNumber) : QString()});
    // The user the order goes out under (the device's waiter for one without a user).
    const std::optional<User> who = o ? WaiterOrderSaver::sender(o->user, pack) : std::nullopt;
    // A user whose shown name is empty or only spaces gets the same "نامشخص" as no user at all.
    const QString whoName = who ? StaffNames::shown(*who) : QString();
    rows.append({QStringLiteral("نام کاربر"), whoName.trimmed().isEmpty() ? QStringLiteral("نامشخص") : whoName});
    rows.append({QStringLiteral("توضیحات"), o ? o->description.value_or(QString()) : QString()});
    rows.append({QStringLiteral("تاریخ ثبت"), o ? dayText(o->orderDate) : QString()});
    rows.append({QStringLiteral("تاریخ ویرایش:"), o ? dayText(o->modifiedDate) : QString()});
    // An edit refused as made on an older copy: its lines, to enter again.
    if (const std::optional<Order> edit = KeptOrder::refusedEdit(pack))
        rows.append({QStringLiteral("ویرایش شما:"), KeptOrder::linesText(*edit)});
    rows.append({QStringLiteral("نوع بسته:"), typeWords(pack.type.value_or(QString()))});
    rows.append({QStringLiteral("پیام بسته:"), messageWords(pack.message.value_or(QString()))});
    rows.append({QStringLiteral("نام دستگاه:"), pack.device.value_or(QString())});
    return rows;
}

// m_pack stays as it was when the dialog opened. Deleting uses only its id, while editing passes
// it on whole as the version the waiter saw.
WaiterOrderInfoPanel::WaiterOrderInfoPanel(const Pack &pack, QWidget *parent)
    : CustomDialog(QStringLiteral("مشخصات سفارش"), content(pack), {}, parent), m_pack(pack), m_order(PackTools::packToOrder(pack))
{
    setObjectName(QStringLiteral("waiterOrderInfo"));
    auto *del = new QPushButton(QStringLiteral("حذف"));
    del->setObjectName(QStringLiteral("deletePack"));
    auto *edit = new QPushButton(QStringLiteral("ویرایش"));
    edit->setObjectName(QStringLiteral("editPack"));
    connect(del, &QPushButton::clicked, this, &WaiterOrderInfoPanel::deletePack);
    connect(edit, &QPushButton::clicked, this, &WaiterOrderInfoPanel::editOrder);
    if (auto *l = box()->layout()) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->addWidget(del);
        h->addWidget(edit);
        l->addWidget(row);
    }
}

// Turns the known envelope types into words; an unknown type is returned unchanged, so it still
// shows in the row. The stored and state types share one text.
QString WaiterOrderInfoPanel::typeWords(const QString &type)
{
    if (type == QStringLiteral("order"))
        return QStringLiteral("سفارش");
    if (type == QStringLiteral("respond"))
        return QStringLiteral("پاسخ صندوق");
    if (type == PackTools::outdatedType())
        return QStringLiteral("نسخه کنونی صندوق");
    if (type == PackTools::deletedType())
        return QStringLiteral("حذف در صندوق");
    if (type == PackTools::storedType() || type == PackTools::stateType())
        return QStringLiteral("سفارش ذخیره‌شده در صندوق");
    return type;
}

QString WaiterOrderInfoPanel::messageWords(const QString &message)
{
    // As the link's log reads it ("سفارش 11دریافت شد" reads "سفارش ۱۱ دریافت شد"), with
    // every figure in Persian digits.
    return utils::toPersianDigits(PackLogModel::readable(message));
}

// The order of the tests decides the case. A deletion at the till outranks everything else, then
// comes an envelope without a pending edit, then an edit that has an earlier till version behind
// it. Only an edit with none of these, and without an own copy, is judged by its live state. For
// example, an order made on the device with no base and state notSent ends as neverSent.
WaiterOrderInfoPanel::AtTill WaiterOrderInfoPanel::atTill(const Pack &kept, bool awaiting)
{
    if (KeptOrder::tillDeleted(kept))
        return AtTill::deleted;
    // The till holds the order; an edit it refused as made on an older copy is kept here
    // alone, to be entered again.
    if (!KeptOrder::holdsEdit(kept))
        return KeptOrder::refusedEdit(kept) ? AtTill::refusedLines : AtTill::kept;
    // The waiter's edit the till has not stored: made on the till's copy, or on one that
    // left the device unanswered, or on none.
    if (KeptOrder::tillCopy(kept) || PackTools::baseOf(kept))
        return AtTill::earlierKept;
    if (PackTools::ownOf(kept))
        return AtTill::unanswered;
    // awaiting says whether the client is still waiting for an answer on this order, so the same
    // envelope can give a different state from one call to the next. States other than the two
    // named end as unanswered, whose question warns that the till may not have the order.
    switch (PackTools::liveState(kept, awaiting)) {
    case PackTools::OrderState::notSent:
        return AtTill::neverSent;
    case PackTools::OrderState::refused:
        return AtTill::refused;
    default:
        break;
    }
    return AtTill::unanswered;
}

// An empty result means that no question is needed, and deletePack() then deletes at once. A new
// AtTill value needs a case here and in deletedText(); without one it would be deleted without a
// question.
QString WaiterOrderInfoPanel::deleteQuestion(AtTill held)
{
    switch (held) {
    case AtTill::kept:
        break;
    case AtTill::earlierKept:
        return QStringLiteral("ویرایش این سفارش هنوز در صندوق ذخیره نشده است؛ با حذف، این ویرایش از دست می‌رود "
                              "و صندوق نسخه پیشین آن را نگه می‌دارد. حذف شود؟");
    case AtTill::deleted:
        return QStringLiteral("صندوق این سفارش را حذف کرده است؛ با حذف آن از این دستگاه، هیچ نشانی از آن نمی‌ماند. "
                              "حذف شود؟");
    case AtTill::neverSent:
        return QStringLiteral("این سفارش هنوز به صندوق نرسیده است؛ با حذف آن از این دستگاه برای همیشه از دست می‌رود. "
                              "حذف شود؟");
    case AtTill::refused:
        return QStringLiteral("صندوق این سفارش را نپذیرفته و آن را ندارد؛ با حذف آن از این دستگاه برای همیشه از دست "
                              "می‌رود. حذف شود؟");
    case AtTill::unanswered:
        return QStringLiteral("صندوق دریافت این سفارش را هنوز تایید نکرده است؛ شاید آن را نداشته باشد و با حذف، سفارش "
                              "از دست برود. حذف شود؟");
    case AtTill::refusedLines:
        return QStringLiteral("صندوق این سفارش را نگه می‌دارد، ولی ویرایش شما را نپذیرفت و سطرهای آن فقط روی این دستگاه "
                              "مانده است؛ با حذف، این سطرها از دست می‌رود. حذف شود؟");
    }
    return QString();
}

// Worded as done, for use after the key has been removed. The kept case leaves the switch and
// takes the general text from deletedHereText().
QString WaiterOrderInfoPanel::deletedText(AtTill held)
{
    switch (held) {
    case AtTill::kept:
        break;
    case AtTill::earlierKept:
        return QStringLiteral("سفارش فقط از این دستگاه حذف شد؛ صندوق نسخه پیشین آن را دارد و ویرایش ذخیره‌نشده از "
                              "دست رفت");
    case AtTill::deleted:
        return QStringLiteral("سفارش از این دستگاه هم حذف شد؛ صندوق پیش‌تر آن را حذف کرده بود");
    case AtTill::neverSent:
        return QStringLiteral("سفارش حذف شد؛ به صندوق نرسیده بود و برای همیشه از دست رفت");
    case AtTill::refused:
        return QStringLiteral("سفارش حذف شد؛ صندوق آن را نپذیرفته بود و آن را ندارد");
    case AtTill::unanswered:
        return QStringLiteral("سفارش از این دستگاه حذف شد؛ صندوق دریافت آن را تایید نکرده بود و شاید آن را نداشته باشد");
    case AtTill::refusedLines:
        return QStringLiteral("سفارش فقط از این دستگاه حذف شد؛ صندوق آن را نگه می‌دارد و سطرهای ویرایش نپذیرفته از دست "
                              "رفت");
    }
    return deletedHereText();
}

namespace {
// The device's envelope of the order now; false (told) when the box cannot be read.
bool readKept(QWidget *host, const QString &id, std::optional<Pack> &out)
{
    // The try covers both getting the box, which throws when it is not open, and reading from it.
    // A missing key is no failure: the result is true and out is empty, so callers must test both.
    try {
        const auto stored = YurnBoxes::getPack().get(id.toStdString());
        out = stored ? std::optional<Pack>(*stored) : std::nullopt;
        return true;
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(host, QString::fromUtf8(e.what()),
                                  {.showSnackbar = true, .title = QStringLiteral("حذف سفارش انجام نشد")});
        return false;
    }
}
} // namespace

// Reads the envelope afresh, then takes one of three ways: gone already, closes with a notice;
// nothing to lose, deletes at once; otherwise asks and leaves the rest to deleteAsked().
void WaiterOrderInfoPanel::deletePack()
{
    // What the device keeps of the order now, read by its id as the waiter acts.
    std::optional<Pack> now;
    if (!readKept(this, m_pack.packId, now))
        return;
    if (!now) {
        // The parent is fetched before closing because the notice has to appear over something
        // that outlasts the dialog. The result is "deleted" here too, since the order is gone from
        // the device either way.
        QWidget *host = parentWidget();
        closeWith(QVariant(QStringLiteral("deleted")));
        UserMessages::showSnack(host, QStringLiteral("این سفارش دیگر روی این دستگاه نیست"), SnackType::normal);
        return;
    }
    const QString question = deleteQuestion(atTill(*now, ClientProvider::instance().isAwaiting(now->packId)));
    if (question.isEmpty()) {
        deleteNow(*now);
        return;
    }
    // Something the till does not hold goes with it: asked first.
    auto ref = std::make_shared<QPointer<CustomAlert>>();
    // The callbacks are made before the alert exists, so they share a pointer that is filled in
    // afterwards. Both pointers are guarded and become null if the alert or this panel is
    // destroyed while the question is open.
    QPointer<WaiterOrderInfoPanel> self(this);
    // A copy of the envelope the question was worded for; deleteAsked() compares the stored one
    // with it.
    const Pack asked = *now;
    auto *alert = new CustomAlert(
        question,
        [self, ref, asked] {
            if (*ref)
                (*ref)->closeWith(QVariant(true));
            if (self)
                self->deleteAsked(asked);
        },
        [ref] {
            if (*ref)
                (*ref)->closeWith(QVariant(false));
        },
        nullptr, this);
    alert->setObjectName(QStringLiteral("waiterDeleteQuestion"));
    *ref = alert;
    // The alert frees itself once answered; deleteLater waits for the event loop, so the callback
    // that closed it can finish first.
    connect(alert, &CustomAlert::answered, alert, &QObject::deleteLater);
    alert->open();
}

// Runs after a yes. The whole JSON is compared, so a change in any field it holds, such as an
// answer from the till, counts as a change.
void WaiterOrderInfoPanel::deleteAsked(const Pack &asked)
{
    std::optional<Pack> now;
    if (!readKept(this, asked.packId, now))
        return;
    // Changed while the question was open: asked about as it is now.
    if (!now || now->toJson() != asked.toJson()) {
        // Starting over covers each outcome: an envelope that has vanished gets the notice, one
        // that now needs no question is deleted, and any other is asked about in its new state.
        deletePack();
        return;
    }
    deleteNow(*now);
}

void WaiterOrderInfoPanel::deleteNow(const Pack &kept)
{
    QWidget *host = parentWidget();
    // Worked out before the removal, while the envelope and its awaiting state still describe the
    // order; the message below depends on it.
    const AtTill held = atTill(kept, ClientProvider::instance().isAwaiting(kept.packId));
    // A failed removal is reported and the dialog stays open, so the waiter can try again.
    if (!ErrorHandler::guardWrite(this, QStringLiteral("حذف سفارش انجام نشد"),
                                  [&] { YurnBoxes::getPack().deleteKey(kept.packId.toStdString()); }))
        return;
    closeWith(QVariant(QStringLiteral("deleted")));
    // Only an order the till keeps in full counts as a success; in the other cases the message is
    // shown as a warning.
    UserMessages::showSnack(host, deletedText(held), held == AtTill::kept ? SnackType::success : SnackType::warning);
}

void WaiterOrderInfoPanel::editOrder()
{
    // A pack that yields no order has nothing to edit, so the button does nothing and the dialog
    // stays.
    if (!m_order)
        return;
    // The editor opens on the order as the device keeps it now, and says what changed
    // since this dialog showed it.
    WaiterAddOrderScreen::openKept(parentWidget() ? parentWidget() : this, m_pack.packId, m_pack);
    // Closed after the editor has been opened, since that call still reads m_pack and may use this
    // panel as its host.
    closeWith(QVariant(QStringLiteral("edit")));
}
