#include "waiter_app/waiter_add_order_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "common/time/jalali_tools.h"
#include "common/time/time.h"
#include "common/widgets/action_button.h"
#include "common/widgets/check_button.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_float_action_button.h"
#include "constants/error_handler.h"
#include "constants/global_task.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "navigator.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "screens/orders_screen/parts/order_parts.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include "screens/side_bar/setting/print_services/invoice_print_actions.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "services/lan/kept_order.h"
#include "services/lan/pack_tools.h"
#include "services/lan/server_order_desk.h"
#include "services/lan/staff_names.h"
#include "services/yurn_boxes.h"
#include "waiter_app/panels/waiter_login_panel.h"
#include "waiter_app/services/waiter_order_saver.h"
#include "services/amount_bounds.h"

namespace {
ActionButton *actionButton(const QString &label, const QString &icon, const QColor &colour, std::function<void()> onPress,
                           const char *name)
{
    ActionButton::Options o;
    o.label = label;
    o.icon = icon;
    o.bgColor = colour;
    o.height = 36;
    o.width = 200;
    auto *b = new ActionButton(std::move(onPress), o);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}
} // namespace

QWidget *WaiterAddOrderScreen::fromArgument(const QVariant &argument)
{
    if (argument.canConvert<WaiterEditRequest>()) {
        const WaiterEditRequest request = argument.value<WaiterEditRequest>();
        auto *editor = new WaiterAddOrderScreen(request.order);
        if (request.seen)
            editor->noteChangedSince(*request.seen);
        return editor;
    }
    std::shared_ptr<Order> order;
    if (argument.canConvert<std::shared_ptr<Order>>())
        order = argument.value<std::shared_ptr<Order>>();
    return new WaiterAddOrderScreen(order);
}

void WaiterAddOrderScreen::openKept(QWidget *from, const QString &orderId, const std::optional<Pack> &seen)
{
    std::optional<Order> order;
    try {
        if (const auto kept = YurnBoxes::getPack().get(orderId.toStdString()))
            order = KeptOrder::shownOrder(*kept);
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(from, QString::fromUtf8(e.what()),
                                  {.showSnackbar = true, .title = QStringLiteral("سفارش خوانده نشد")});
        return;
    }
    if (!order)
        return;
    const WaiterEditRequest request{std::make_shared<Order>(*order), seen};
    utils::goTo(from, QStringLiteral("/WaiterAddOrderScreen"), QVariant::fromValue(request));
}

WaiterAddOrderScreen::WaiterAddOrderScreen(std::shared_ptr<Order> oldOrder, QWidget *parent) : EditorPage(parent)
{
    setObjectName(QStringLiteral("waiterAddOrderScreen"));
    setLayoutDirection(Qt::RightToLeft);
    m_state = new OrderEditorState(oldOrder, this);
    if (!oldOrder)
        m_state->setOrderNumber(PackTools::getOrderNumber());
    // The copy this editor works on: its save names it, whatever the device keeps by then.
    if (YurnBoxes::isOpen(YurnBoxes::packDb)) {
        try {
            m_opened = WaiterOrderSaver::opened(m_state->orderId());
        } catch (const std::exception &) {
            // Unreadable now: the save reads it again and tells.
        }
    }

    ActionButton::Options po;
    po.label = QStringLiteral("چاپ");
    po.icon = QStringLiteral("print");
    auto *print = new ActionButton([this] { printPdf(); }, po);
    print->setObjectName(QStringLiteral("waiterPrint"));
    auto *frame = new ScreenFrame(oldOrder ? QStringLiteral("ویرایش سفارش") : QStringLiteral("سفارش جدید"), {print}, this);

    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setSpacing(12);
    m_grid = grid;

    // The header column.
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("waiterHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#waiterHeader{background:white;border-radius:12px;}"));
    header->setMaximumWidth(320);
    auto *col = new QVBoxLayout(header);
    // Told as soon as the device's copy changes behind the editor.
    m_copyNotice = makeStoredChangeNotice(QStringLiteral("این سفارش"));
    col->addWidget(m_copyNotice);
    auto *copyWatcher = new BoxWatcher(this);
    if (YurnBoxes::isOpen(YurnBoxes::packDb))
        copyWatcher->watch(YurnBoxes::getPack());
    connect(copyWatcher, &BoxWatcher::changed, this, &WaiterAddOrderScreen::refreshCopyNotice);
    m_user = new QLabel;
    m_user->setObjectName(QStringLiteral("waiterUser"));
    col->addWidget(m_user);
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(new QLabel(QStringLiteral("شماره میز:")));
    CounterTextfield::Options t;
    t.minValue = 0;
    t.maxValue = AmountBounds::maxTable;
    t.onChanged = [this](const QString &text) { m_state->setTableText(utils::toLatinDigits(text)); };
    m_table = new CounterTextfield(t);
    m_table->setObjectName(QStringLiteral("waiterTable"));
    m_table->setText(m_state->tableText());
    m_table->setFixedWidth(110);
    tableRow->addWidget(m_table);
    tableRow->addStretch();
    col->addLayout(tableRow);
    // The number is the server's to give: shown once it has confirmed the order.
    m_number = new TitleButton(QStringLiteral("شماره فاکتور:"), QString(), {});
    m_number->setReadOnly();
    m_number->setToolTip(QStringLiteral("شماره فاکتور را صندوق هنگام تایید سفارش می‌دهد"));
    m_orderDate = new TitleButton(QStringLiteral("تاریخ فاکتور:"), QString(), [this] {
        TimeTools::chooseDate(window(), m_state->orderDate(), [this](const std::optional<QDateTime> &d) {
            if (d)
                m_state->setOrderDate(QDateTime(d->date(), m_state->orderDate().time()));
        });
    });
    m_dueDate = new TitleButton(QStringLiteral("تاریخ تسویه:"), QString(), [this] {
        TimeTools::chooseDate(window(), m_state->dueDate(), [this](const std::optional<QDateTime> &d) {
            if (d)
                m_state->setDueDate(*d);
        });
    });
    col->addWidget(m_number);
    col->addWidget(m_orderDate);
    col->addWidget(m_dueDate);
    m_takeaway = new CheckButton(QStringLiteral("بیرون‌بر"), m_state->isTakeaway(), [this](bool v) { m_state->setTakeaway(v); },
                                 QStringLiteral("arrow_forward"));
    col->addWidget(m_takeaway);
    col->addWidget(actionButton(QStringLiteral("افزودن آیتم"), QStringLiteral("add"), QColor(0xFF, 0xB3, 0x00),
                                [this] { openLineDialog(); }, "waiterAddLine"));
    col->addWidget(actionButton(QStringLiteral("افزودن سریع"), QStringLiteral("star"), QColor(0xF4, 0x51, 0x1E),
                                [this] { openQuickAdd(); }, "waiterQuickAdd"));
    DescriptionField::Options d;
    d.isOpen = m_state->showDescription();
    d.label = QStringLiteral("توضیحات سفارش");
    m_description = new DescriptionField(m_state->description(), d);
    connect(m_description, &DescriptionField::textChanged, m_state, &OrderEditorState::setDescription);
    connect(m_description, &DescriptionField::toggled, m_state, &OrderEditorState::setShowDescription);
    col->addWidget(m_description);
    col->addStretch();

    auto *summary = new OrderSummaryCard(m_state);
    auto *items = new ItemSelectionPart(m_state);
    auto *lines = new ShoppingList(m_state);
    connect(lines, &ShoppingList::editLine, this, [this](int row) { openLineDialog(row); });
    connect(items, &ItemSelectionPart::editLine, this, [this](int row) { openLineDialog(row); });
    m_header = header;
    m_summary = summary;
    m_items = items;
    m_lines = lines;
    frame->setBody(body);
    placeParts();

    CustomFloatActionButton::Options fab;
    fab.tooltip = QStringLiteral("ذخیره");
    fab.label = QStringLiteral("ذخیره");
    auto *save = new CustomFloatActionButton([this] { saveBillOnLocalStorage(); }, fab, this);
    save->setObjectName(QStringLiteral("waiterSave"));

    connect(m_state, &OrderEditorState::changed, this, &WaiterAddOrderScreen::refreshHeader);
    refreshHeader();
}

void WaiterAddOrderScreen::placeParts()
{
    // Side by side on wide windows; one column without the item grid on narrow ones.
    const int narrow = width() > 0 && width() < 760 ? 1 : 0;
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    for (QWidget *w : {m_header, m_summary, m_items, m_lines})
        m_grid->removeWidget(w);
    if (narrow) {
        m_header->setMaximumWidth(QWIDGETSIZE_MAX);
        m_grid->addWidget(m_header, 0, 0);
        m_grid->addWidget(m_summary, 1, 0);
        m_grid->addWidget(m_lines, 2, 0);
        m_grid->setColumnStretch(1, 0);
        m_items->hide();
    } else {
        m_header->setMaximumWidth(320);
        m_grid->addWidget(m_header, 0, 0, 3, 1, Qt::AlignTop);
        m_grid->addWidget(m_summary, 0, 1);
        m_grid->addWidget(m_items, 1, 1);
        m_grid->addWidget(m_lines, 2, 1);
        m_grid->setColumnStretch(1, 1);
        m_items->show();
    }
}

void WaiterAddOrderScreen::refreshHeader()
{
    // The user the order goes out under: its own, or the device's waiter for one without a
    // user.
    std::optional<Pack> kept;
    try {
        if (YurnBoxes::isOpen(YurnBoxes::packDb))
            if (const auto stored = YurnBoxes::getPack().get(m_state->orderId().toStdString()))
                kept = *stored;
    } catch (const std::exception &) {
        // Unread: shown as never sent.
    }
    const std::optional<User> user = WaiterOrderSaver::sender(m_state->user(), kept);
    const QString name = user ? StaffNames::shown(*user) : QString();
    m_user->setText(QStringLiteral("کاربر: ") + (name.trimmed().isEmpty() ? QStringLiteral("نامشخص") : name));
    // The number the till gave the order, kept through an edit not stored yet.
    const std::optional<std::int64_t> number = kept ? KeptOrder::heardNumber(*kept) : std::nullopt;
    m_number->setValue(number ? utils::toPersianDigits(QString::number(*number)) : afterConfirmationText());
    m_orderDate->setValue(JalaliTools::formatDigits(m_state->orderDate().date()));
    m_dueDate->setValue(JalaliTools::formatDigits(m_state->dueDate().date()));
    if (m_takeaway->value() != m_state->isTakeaway())
        m_takeaway->setValue(m_state->isTakeaway());
}

QString WaiterAddOrderScreen::copyChangedText(const QStringList &changes)
{
    return QStringLiteral("این سفارش از وقتی باز شد در صندوق تغییر کرده است: ") + changes.join(QStringLiteral("، ")) +
           QStringLiteral(". صندوق ذخیره این نسخه را نمی‌پذیرد و سفارش کنونی خود را به دستگاه می‌آورد؛ "
                          "تغییر خود را روی آن وارد کنید.");
}

QString WaiterAddOrderScreen::copyDeletedText()
{
    return QStringLiteral("صندوق این سفارش را از وقتی باز شد حذف کرده است؛ ذخیره آن پذیرفته نمی‌شود. "
                          "اگر هنوز لازم است، سفارش تازه ثبت کنید.");
}

QString WaiterAddOrderScreen::changedSinceShownText(const QStringList &changes)
{
    return QStringLiteral("این سفارش از وقتی مشخصات آن باز شد تغییر کرده است: ") + changes.join(QStringLiteral("، ")) +
           QStringLiteral(". ویرایشگر سفارش کنونی را نشان می‌دهد؛ تغییر خود را روی آن وارد کنید.");
}

QString WaiterAddOrderScreen::deletedSinceShownText()
{
    return QStringLiteral("صندوق این سفارش را از وقتی مشخصات آن باز شد حذف کرده است؛ ذخیره آن پذیرفته نمی‌شود. "
                          "اگر هنوز لازم است، سفارش تازه ثبت کنید.");
}

namespace {
bool gone(const WaiterOrderSaver::Opened &o)
{
    return !o.kept || !PackTools::packToOrder(*o.kept) || KeptOrder::tillDeleted(*o.kept);
}

// What changed between two of the device's envelopes of an order, worded: the order shown,
// or, for an edit not stored, the till's copy beside it.
QStringList changeWords(const WaiterOrderSaver::Opened &before, const WaiterOrderSaver::Opened &after)
{
    const std::optional<Order> a = before.kept ? PackTools::packToOrder(*before.kept) : std::nullopt;
    const std::optional<Order> b = after.kept ? PackTools::packToOrder(*after.kept) : std::nullopt;
    if (!a || !b)
        return {};
    if (WaiterOrderSaver::tillSideChanged(before, after) && ServerOrderDesk::sameEdits(*a, *b)) {
        const std::optional<Order> ta = KeptOrder::tillCopy(*before.kept);
        const std::optional<Order> tb = KeptOrder::tillCopy(*after.kept);
        if (ta && tb)
            return OrderTools::storedChange(*ta, *tb);
    }
    return OrderTools::storedChange(*a, *b);
}
} // namespace

void WaiterAddOrderScreen::noteChangedSince(const Pack &seen)
{
    const WaiterOrderSaver::Opened shown{seen, false};
    if (!WaiterOrderSaver::copyChanged(shown, m_opened)) {
        m_sinceShown.clear();
    } else {
        const QStringList changes = changeWords(shown, m_opened);
        m_sinceShown = gone(m_opened) && !gone(shown) ? deletedSinceShownText()
                                                       : changedSinceShownText(changes.isEmpty()
                                                                                   ? QStringList{QStringLiteral("وضعیت آن")}
                                                                                   : changes);
    }
    refreshCopyNotice();
}

void WaiterAddOrderScreen::refreshCopyNotice()
{
    if (isClosing())
        return;
    if (!m_opened.kept) {
        m_copyNotice->setText(m_sinceShown);
        showStoredChangeNotice(!m_sinceShown.isEmpty());
        return;
    }
    WaiterOrderSaver::Opened now;
    try {
        now = WaiterOrderSaver::opened(m_state->orderId());
    } catch (const std::exception &) {
        return;
    }
    // Its own save, kept while it asks for the waiter, is no change from elsewhere.
    const bool own = now.kept && !m_ownKept.isEmpty() && now.kept->toJson() == m_ownKept;
    const bool changed = !own && WaiterOrderSaver::copyChanged(m_opened, now);
    if (changed) {
        const std::optional<Order> before = PackTools::packToOrder(*m_opened.kept);
        const bool deleted = gone(now) || PackTools::orderState(*now.kept) == PackTools::OrderState::deleted;
        m_copyNotice->setText(deleted || !before ? copyDeletedText() : copyChangedText(changeWords(m_opened, now)));
    } else if (!m_sinceShown.isEmpty()) {
        m_copyNotice->setText(m_sinceShown);
    }
    showStoredChangeNotice(changed || !m_sinceShown.isEmpty());
}

void WaiterAddOrderScreen::openLineDialog(int index)
{
    std::optional<Item> old;
    if (index >= 0 && index < m_state->lines().size())
        old = m_state->lines()[index];
    auto *panel = new ItemToBillPanel(old, [this, index, editing = old.has_value()](const Item &line) {
        if (editing)
            m_state->replaceLine(index, line);
        else
            m_state->appendLine(line);
    }, window());
    panel->showOver();
}

void WaiterAddOrderScreen::openQuickAdd()
{
    Navigator *nav = GlobalTask::navigator();
    if (!nav)
        return;
    QPointer<WaiterAddOrderScreen> self(this);
    nav->pushNamed(QStringLiteral("quick-add-screen"), QVariant(), [self](const std::optional<QVariant> &result) {
        if (self && result && result->canConvert<QList<Item>>())
            self->m_state->addToItemList(result->value<QList<Item>>());
    });
}

void WaiterAddOrderScreen::printPdf()
{
    auto order = WaiterOrderSaver::build(*m_state);
    InvoicePrintActions::Titles titles = InvoicePrintActions::orderPanelTitles();
    titles.printPdf2 = QStringLiteral("addOrderScreen-print pdf error");
    titles.printPdf = titles.printPdf2;
    auto actions = std::make_shared<InvoicePrintActions>(this, *order, false, titles);
    actions->setKitchenUnconfirmed(!isConfirmed());
    actions->printKitchen([actions] {});
}

bool WaiterAddOrderScreen::saveBillOnLocalStorage()
{
    QString error;
    switch (WaiterOrderSaver::save(*m_state, m_opened, &error)) {
    case WaiterOrderSaver::Result::noLines:
        UserMessages::showSnack(this, WaiterOrderSaver::noLinesText(), SnackType::error);
        return false;
    case WaiterOrderSaver::Result::refused:
        UserMessages::showSnack(this, QStringLiteral("ذخیره سفارش ناموفق بود"), SnackType::error, error);
        return false;
    case WaiterOrderSaver::Result::failed:
        ErrorHandler::errorManger(this, error, {.showSnackbar = true, .title = QStringLiteral("ذخیره سفارش ناموفق بود")});
        return false;
    case WaiterOrderSaver::Result::sent:
        // The server's answer is the message: its confirmation or its refusal, or, when
        // it is late, that the order went out and waits (the home tells each).
        break;
    case WaiterOrderSaver::Result::notConnected:
        UserMessages::showSnack(window(), WaiterOrderSaver::notConnectedText(), SnackType::error);
        break;
    case WaiterOrderSaver::Result::otherWaiter: {
        // Kept, not sent: the till holds it under another waiter.
        std::optional<QString> owner;
        try {
            owner = WaiterOrderSaver::ownerOf(WaiterOrderSaver::opened(m_state->orderId()).kept);
        } catch (const std::exception &) {
            // Unread: said without the name.
        }
        UserMessages::showSnack(window(), owner ? WaiterOrderSaver::otherWaiterText(*owner) : WaiterOrderSaver::notSentText(),
                                SnackType::warning);
        break;
    }
    case WaiterOrderSaver::Result::noUser:
    case WaiterOrderSaver::Result::noPassword:
        try {
            if (const auto kept = YurnBoxes::getPack().get(m_state->orderId().toStdString()))
                m_ownKept = kept->toJson();
        } catch (const std::exception &) {
            // Unread: the band may then speak of this save too, which asks nothing wrong.
        }
        askWaiter();
        return false;
    }
    closeEditor(true);
    return true;
}

void WaiterAddOrderScreen::askWaiter()
{
    // The order is kept on the device already; it is sent once the waiter is known.
    auto *panel = new WaiterLoginPanel(QStringLiteral("برای ارسال سفارش به صندوق، نام کاربری و رمز خود را وارد کنید."), window());
    QPointer<WaiterAddOrderScreen> self(this);
    connect(panel, &CustomDialog::closedWith, this, [self, panel](const QVariant &value) {
        panel->deleteLater();
        if (!self)
            return;
        if (value.toBool()) {
            self->saveBillOnLocalStorage();
            return;
        }
        UserMessages::showSnack(self->window(), WaiterOrderSaver::notSentText(), SnackType::warning);
        self->closeEditor(true);
    });
    panel->showOver();
}

bool WaiterAddOrderScreen::isConfirmed() const
{
    // Only the order as the cashier confirmed it, unchanged since, carries a final number.
    return !m_state->didUpdateData() && confirmedNumber().has_value();
}

std::optional<std::int64_t> WaiterAddOrderScreen::confirmedNumber() const
{
    // An order the server confirmed keeps its number through later edits and resends.
    if (!YurnBoxes::isOpen(YurnBoxes::packDb))
        return std::nullopt;
    const auto kept = YurnBoxes::getPack().get(m_state->orderId().toStdString());
    // The server's own copy brought back after a refused edit carries it too.
    const PackTools::OrderState state = kept ? PackTools::orderState(*kept) : PackTools::OrderState::pending;
    if (state != PackTools::OrderState::confirmed && state != PackTools::OrderState::outdated)
        return std::nullopt;
    const std::optional<Order> order = PackTools::packToOrder(*kept);
    return order ? order->billNumber : std::nullopt;
}

bool WaiterAddOrderScreen::hasUnsavedChanges() const { return m_state->didUpdateData(); }

void WaiterAddOrderScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
    placeFloatingButton(findChild<CustomFloatActionButton *>(QStringLiteral("waiterSave")));
}
