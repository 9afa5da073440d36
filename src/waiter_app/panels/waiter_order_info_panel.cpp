#include "waiter_app/panels/waiter_order_info_panel.h"

#include <QFormLayout>
#include <QHBoxLayout>

#include <memory>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "common/time/jalali_tools.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "navigator.h"
#include "screens/orders_screen/services/order_tools.h"
#include "constants/global_task.h"
#include "services/lan/kept_order.h"
#include "services/lan/pack_tools.h"
#include "services/yurn_boxes.h"
#include "waiter_app/waiter_add_order_screen.h"

namespace {
QString dayText(const DateTime &d) { return utils::toPersianDigits(JalaliTools::formatWords(DateTimes::toQDateTime(d).date())); }

QWidget *content(const Pack &pack)
{
    auto *w = new QWidget;
    auto *form = new QFormLayout(w);
    for (const auto &[label, value] : WaiterOrderInfoPanel::infoLines(pack)) {
        auto *v = new QLabel(value);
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
    const std::optional<Order> o = PackTools::packToOrder(pack);
    QList<QPair<QString, QString>> rows;
    auto num = [](std::optional<std::int64_t> n) { return utils::toPersianDigits(QString::number(n.value_or(0))); };
    // Only the cashier's confirmation gives the order its number.
    QString number;
    switch (PackTools::orderState(pack)) {
    case PackTools::OrderState::confirmed:
        number = o ? num(o->billNumber) : QString();
        break;
    case PackTools::OrderState::outdated:
        number = (o ? num(o->billNumber) + QStringLiteral("؛ ") : QString()) + PackTools::outdatedChipText();
        break;
    case PackTools::OrderState::deleted:
        number = (o ? num(o->billNumber) + QStringLiteral("؛ ") : QString()) + PackTools::deletedChipText();
        break;
    case PackTools::OrderState::refused:
        number = PackTools::refusedText() + QStringLiteral(": ") + pack.message.value_or(QString());
        break;
    case PackTools::OrderState::pending:
        number = PackTools::pendingText();
        break;
    }
    rows.append({QStringLiteral("شماره سفارش"), number});
    if (o && OrderTools::isTakeaway(*o))
        rows.append({QStringLiteral("تحویل"), QStringLiteral("بیرون\u200cبر")});
    else
        rows.append({QStringLiteral("میز"), o ? num(o->tableNumber) : QString()});
    rows.append({QStringLiteral("نام کاربر"), o && o->user ? o->user->name : QStringLiteral("نامشخص")});
    rows.append({QStringLiteral("توضیحات"), o ? o->description.value_or(QString()) : QString()});
    rows.append({QStringLiteral("تاریخ ثبت"), o ? dayText(o->orderDate) : QString()});
    rows.append({QStringLiteral("تاریخ ویرایش:"), o ? dayText(o->modifiedDate) : QString()});
    // An edit refused as made on an older copy: its lines, to enter again.
    if (const std::optional<Order> edit = KeptOrder::refusedEdit(pack))
        rows.append({QStringLiteral("ویرایش شما:"), KeptOrder::linesText(*edit)});
    rows.append({QStringLiteral("نوع بسته:"), pack.type.value_or(QString())});
    rows.append({QStringLiteral("پیام بسته:"), pack.message.value_or(QString())});
    rows.append({QStringLiteral("نام دستگاه:"), pack.device.value_or(QString())});
    return rows;
}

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

void WaiterOrderInfoPanel::deletePack()
{
    QWidget *host = parentWidget();
    if (!ErrorHandler::guardWrite(this, QStringLiteral("حذف سفارش انجام نشد"),
                                  [&] { YurnBoxes::getPack().deleteKey(m_pack.packId.toStdString()); }))
        return;
    closeWith(QVariant(QStringLiteral("deleted")));
    UserMessages::showSnack(host, deletedHereText(), SnackType::success);
}

void WaiterOrderInfoPanel::editOrder()
{
    if (!m_order)
        return;
    // The editor opens on the order as the device keeps it now, and says what changed
    // since this dialog showed it.
    WaiterAddOrderScreen::openKept(parentWidget() ? parentWidget() : this, m_pack.packId, m_pack);
    closeWith(QVariant(QStringLiteral("edit")));
}
