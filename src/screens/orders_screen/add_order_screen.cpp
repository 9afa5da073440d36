/*
 * Builds the order editor and ties its widgets to one OrderEditorState, which holds the order
 * being edited. Input goes from the fields and dialogs into the state, and the state's changed
 * signal brings the header up to date again. A single header widget moves between the side panel
 * and a slot above the islands as the width changes, and the islands are then laid out anew. The
 * constructor must make the state first, then the islands and the header, before it fills and
 * places them. Saving is decided by the state; the screen turns the result into a message, a
 * question or a closed editor.
 */
#include "screens/orders_screen/add_order_screen.h"

#include "screens/customer_screen/widgets/customer_info_holder.h"

#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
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
#include "common/widgets/custom_app_bar.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/flow_layout.h"
#include <QGridLayout>
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/global_task.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "navigator.h"
#include "screens/home_screen/services/box_watcher.h"
#include "services/yurn_boxes.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "screens/orders_screen/panels/print_panel.h"
#include "screens/orders_screen/parts/order_parts.h"
#include "screens/orders_screen/quick_add_screen.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include "services/amount_bounds.h"

namespace {

ActionButton *actionButton(const QString &label, const QString &icon, const QColor &colour, std::function<void()> onPress,
                           QWidget *parent)
{
    ActionButton::Options o;
    o.label = label;
    o.icon = icon;
    o.bgColor = colour;
    o.height = 36;
    auto *b = new ActionButton(std::move(onPress), o, parent);
    // Strong focus lets the button be reached with Tab as well as by a click.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

AddOrderScreen::AddOrderScreen(std::shared_ptr<Order> oldOrder, QWidget *parent) : EditorPage(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    // Made before the widgets because the islands and the header read it while they are being
    // built. As a child of the screen it is deleted with it.
    m_state = new OrderEditorState(oldOrder, this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *print = actionButton(QStringLiteral("چاپ و پیش‌نمایش"), QStringLiteral("share"), KitStyle::teal(),
                               [this] { openPrintPanel(); }, this);
    auto *appBar = new CustomAppBar(oldOrder ? QStringLiteral("ویرایش فاکتور سفارش") : QStringLiteral("ثبت فاکتور سفارش"),
                                    {print}, {makeBackButton(this)}, 100, this);
    root->addWidget(appBar);
    // Told as soon as the stored record changes behind the editor (a waiter's edit, say).
    root->addWidget(makeStoredChangeNotice(QStringLiteral("این سفارش")));
    auto *storedWatcher = new BoxWatcher(this);
    if (YurnBoxes::isOpen(YurnBoxes::orderDb))
        storedWatcher->watch(YurnBoxes::getOrders());
    // The watcher only tells that the order box changed, not which order, so storedDiffers works
    // out the answer afresh each time.
    connect(storedWatcher, &BoxWatcher::changed, this, [this] { showStoredChangeNotice(m_state->storedDiffers()); });

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    root->addLayout(body, 1);

    // The side panel (start side: right in right to left).
    m_side = new QScrollArea(this);
    // The member is a plain QWidget pointer, so the scroll area's own setters need the cast. It is
    // valid because the object was created as a QScrollArea just above.
    auto *sideScroll = static_cast<QScrollArea *>(m_side);
    sideScroll->setWidgetResizable(true);
    sideScroll->setFrameShape(QFrame::NoFrame);
    auto *sideInner = new QWidget(sideScroll);
    sideInner->setObjectName(QStringLiteral("orderSide"));
    // The selector names this one widget, so the grey background is not inherited by the fields
    // inside it.
    sideInner->setStyleSheet(QStringLiteral("QWidget#orderSide{background:#FAFAFA}"));
    m_sideLayout = new QVBoxLayout(sideInner);
    sideScroll->setWidget(sideInner);
    body->addWidget(m_side);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(m_scroll);
    auto *contentLayout = new QVBoxLayout(content);
    // Holds the header on narrow windows and is hidden on wider ones, when the header sits in the
    // side panel.
    m_topSlot = new QWidget(content);
    m_topLayout = new QVBoxLayout(m_topSlot);
    m_topLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_topSlot);
    m_islandHost = new QWidget(content);
    // The same limit as in layoutIslands; the two have to change together.
    m_islandHost->setMaximumWidth(1240);
    m_grid2 = new QGridLayout(m_islandHost);
    m_grid2->setSpacing(16);
    m_grid2->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_islandHost, 0, Qt::AlignHCenter);
    contentLayout->addSpacing(90);
    contentLayout->addStretch();
    m_scroll->setWidget(content);
    body->addWidget(m_scroll, 1);

    // The islands are children of the host but have no cell in its grid yet. layoutIslands gives
    // them one, at the end of the constructor and on every resize.
    m_summary = new OrderSummaryCard(m_state, m_islandHost);
    m_grid = new ItemSelectionPart(m_state, m_islandHost);
    m_lines = new ShoppingList(m_state, m_islandHost);
    m_payments = new PaymentList(m_state, m_islandHost);
    // Both the menu grid and the line list send an index into the state's lines, so they can share
    // one dialog.
    connect(m_grid, &ItemSelectionPart::editLine, this, [this](int i) { openLineDialog(i); });
    connect(m_lines, &ShoppingList::editLine, this, [this](int i) { openLineDialog(i); });
    connect(m_payments, &PaymentList::editPayment, this, [this](int i) { openPaymentDialog(i); });

    buildHeader();

    CustomFloatActionButton::Options fab;
    fab.icon = QStringLiteral("done");
    fab.label = QStringLiteral("ذخیره فاکتور");
    fab.tooltip = QStringLiteral("ذخیره فاکتور");
    auto *save = new CustomFloatActionButton([this] { saveBillOnLocalStorage(); }, fab, this);
    save->setObjectName(QStringLiteral("saveOrder"));
    // The button floats in a band of its own under the editor: it never stands over a
    // figure or a field, however the editor is scrolled.
    root->addSpacing(save->sizeHint().height() + 32);
    save->setFocusPolicy(Qt::StrongFocus);
    // The button belongs to no layout, so it has to be stacked above its siblings here and
    // positioned by hand in resizeEvent.
    save->raise();

    // Connected only after buildHeader, because refreshHeader writes to widgets that do not exist
    // before it.
    connect(m_state, &OrderEditorState::changed, this, &AddOrderScreen::refreshHeader);
    refreshHeader();
    placeHeader();
}

QWidget *AddOrderScreen::fromArgument(const QVariant &argument)
{
    std::shared_ptr<Order> order;
    // An empty argument, or one of another type, leaves the pointer null and so opens the editor
    // for a new order.
    if (argument.canConvert<std::shared_ptr<Order>>())
        order = argument.value<std::shared_ptr<Order>>();
    return new AddOrderScreen(order);
}

// Creates the header's widgets once and connects them to the state. Values that may change later
// are written by refreshHeader, and placeHeader decides where the header stands, so it is put in
// no layout here.
void AddOrderScreen::buildHeader()
{
    m_header = new QWidget(this);
    auto *col = new QVBoxLayout(m_header);
    col->setContentsMargins(8, 8, 8, 8);

    // The customer: the holder shows the chosen one (or the way to pick one); "حذف"
    // takes the customer off the order.
    m_customer = new QWidget(m_header);
    auto *customerRow = new QHBoxLayout(m_customer);
    customerRow->setContentsMargins(0, 0, 0, 0);
    m_customerHolder = new CustomerInfoHolder(m_state->customer(), m_customer);
    connect(m_customerHolder, &CustomerInfoHolder::customerChanged, this,
            [this](const std::optional<User> &customer) { m_state->setCustomer(customer); });
    auto *remove = new QPushButton(QStringLiteral("حذف"), m_customer);
    // refreshHeader finds the button by this name to hide it while no customer is chosen; renaming
    // it in one place only would leave that lookup with a null pointer.
    remove->setObjectName(QStringLiteral("removeCustomer"));
    connect(remove, &QPushButton::clicked, this, [this] { m_state->setCustomer(std::nullopt); });
    customerRow->addWidget(m_customerHolder, 1);
    customerRow->addWidget(remove, 0, Qt::AlignTop);
    col->addWidget(m_customer);

    m_user = new QLabel(m_header);
    m_user->setStyleSheet(QStringLiteral("border:1px solid #E0E0E0;border-radius:8px;padding:6px"));
    col->addWidget(m_user);

    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(new QLabel(QStringLiteral("شماره میز:"), m_header));
    CounterTextfield::Options t;
    t.minValue = 0;
    t.maxValue = AmountBounds::maxTable;
    // Digits typed in Persian are turned into Latin ones before they reach the state, so "۱۲" is
    // stored as "12".
    t.onChanged = [this](const QString &text) { m_state->setTableText(utils::toLatinDigits(text)); };
    m_table = new CounterTextfield(t, m_header);
    m_table->setText(m_state->tableText());
    m_table->setFixedWidth(110);
    tableRow->addWidget(m_table);
    tableRow->addStretch();
    col->addLayout(tableRow);
    col->addWidget(utils::customDivider(m_header));

    m_number = new TitleButton(QStringLiteral("شماره فاکتور:"), QString(), [this] { openNumberDialog(); }, 0, m_header);
    m_orderDate = new TitleButton(QStringLiteral("تاریخ فاکتور:"), QString(), [this] {
        TimeTools::chooseDate(window(), m_state->orderDate(), [this](const std::optional<QDateTime> &d) {
            // Only the day is replaced: an order of 14:30 moved to another day is still an order
            // of 14:30. A chooser closed without a date changes nothing.
            if (d)
                m_state->setOrderDate(QDateTime(d->date(), m_state->orderDate().time()));
        });
    }, 0, m_header);
    m_dueDate = new TitleButton(QStringLiteral("تاریخ تسویه:"), QString(), [this] {
        TimeTools::chooseDate(window(), m_state->dueDate(), [this](const std::optional<QDateTime> &d) {
            // Unlike the order date, the due date takes the chosen value whole, with its time.
            if (d)
                m_state->setDueDate(*d);
        });
    }, 0, m_header);
    col->addWidget(m_number);
    col->addWidget(m_orderDate);
    col->addWidget(m_dueDate);
    m_takeaway = new CheckButton(QStringLiteral("بیرون‌بر"), m_state->isTakeaway(),
                                 [this](bool v) { m_state->setTakeaway(v); }, QStringLiteral("arrow_forward"), m_header);
    col->addWidget(m_takeaway);

    DescriptionField::Options d;
    d.isOpen = m_state->showDescription();
    m_description = new DescriptionField(m_state->description(), d, m_header);
    connect(m_description, &DescriptionField::textChanged, m_state, &OrderEditorState::setDescription);
    connect(m_description, &DescriptionField::toggled, m_state, &OrderEditorState::setShowDescription);
    col->addWidget(m_description);

    auto *buttons = new QWidget(m_header);
    auto *flow = new FlowLayout(8, 8, buttons);
    // Called without an index, the line and payment dialogs fall back to -1, which means a new
    // entry.
    flow->addWidget(actionButton(QStringLiteral("افزودن آیتم"), QStringLiteral("add"), QColor(0xFF, 0xB3, 0x00),
                                 [this] { openLineDialog(); }, buttons));
    flow->addWidget(actionButton(QStringLiteral("افزودن سریع"), QStringLiteral("star"), QColor(0xF4, 0x51, 0x1E),
                                 [this] { openQuickAdd(); }, buttons));
    flow->addWidget(actionButton(QStringLiteral("پرداخت جدید"), QStringLiteral("done"), KitStyle::teal(),
                                 [this] { openPaymentDialog(); }, buttons));
    col->addWidget(buttons);
    col->addStretch();
}

// Copies the state into the header on each change signal. The table number and the description are
// left out, so text is not rewritten while it is being typed; code that replaces the whole order
// must set those two itself, as takeStoredOrder does.
void AddOrderScreen::refreshHeader()
{
    const auto &user = m_state->user();
    m_user->setText(QStringLiteral("کاربر: ") +
                    (user && !user->name.isEmpty() ? user->name : QStringLiteral("نامشخص")));
    const auto &customer = m_state->customer();
    m_customerHolder->setCustomer(customer);
    m_customer->findChild<QPushButton *>(QStringLiteral("removeCustomer"))->setVisible(customer.has_value());
    m_number->setValue(QString::number(m_state->orderNumber()));
    m_orderDate->setValue(JalaliTools::formatDigits(m_state->orderDate().date()));
    m_dueDate->setValue(JalaliTools::formatDigits(m_state->dueDate().date()));
    // Set only when it differs. After a press on the button itself the state already holds the
    // same value, so the button is not set a second time.
    if (m_takeaway->value() != m_state->isTakeaway())
        m_takeaway->setValue(m_state->isTakeaway());
    // A take-away order has no table: its number is neither asked nor printed.
    m_table->setEnabled(!m_state->isTakeaway());
}

// Chooses the layout from the screen's width and moves the existing header to its place. The
// header is never built again, so what was typed in its fields survives a resize.
void AddOrderScreen::placeHeader()
{
    const ScreenType cls = utils::screenType(double(width()));
    m_class = cls;
    const bool side = cls != ScreenType::mobile;
    if (side) {
        // The parent tells where the header is now. Going from tablet to desktop leaves it in
        // place and changes only the panel's width, from 250 to 280; adding it to the other layout
        // also gives it a new parent.
        if (m_header->parentWidget() != m_sideLayout->parentWidget())
            m_sideLayout->addWidget(m_header);
        m_side->setFixedWidth(cls == ScreenType::desktop ? 280 : 250);
    } else if (m_header->parentWidget() != m_topSlot) {
        m_topLayout->addWidget(m_header);
    }
    m_side->setVisible(side);
    m_topSlot->setVisible(!side);
    // The menu grid is left out on mobile, where lines are added through the buttons. This must
    // come before layoutIslands, which asks whether the grid is shown.
    m_grid->setVisible(side);
    layoutIslands();
}

void AddOrderScreen::layoutIslands()
{
    // The widths set on the side panel in placeHeader, repeated here; a change to one needs the
    // same change to the other.
    const int sideWidth = m_class == ScreenType::desktop ? 280 : m_class == ScreenType::tablet ? 250 : 0;
    const int available = std::min(1240, width() - sideWidth - 40);
    // From 900 up there is room for two columns with the grid's spacing of 16 between them. A
    // screen 1400 wide beside a 280 panel leaves 1400 - 280 - 40 = 1080, so each island gets (1080
    // - 16) / 2 = 532. Below 900 an island takes all the room, but never less than 200.
    const int w = available >= 900 ? std::min(600, (available - 16) / 2) : std::max(200, available);
    for (QWidget *island : {static_cast<QWidget *>(m_summary), static_cast<QWidget *>(m_grid),
                            static_cast<QWidget *>(m_lines), static_cast<QWidget *>(m_payments)})
        island->setFixedWidth(w);
    m_islandHost->setFixedWidth(available >= 900 ? 2 * w + 16 : w);
    // Two islands side by side on wide windows, one under the other otherwise.
    const bool two = available >= 900;
    QList<QWidget *> islands = {m_summary};
    // isVisibleTo ignores whether the screen itself is on view yet, so the answer is also right
    // when this runs from the constructor; isVisible would be false there.
    if (m_grid->isVisibleTo(this))
        islands << m_grid;
    islands << m_lines << m_payments;
    // The islands are taken out before any is placed again, so none keeps its cell from the former
    // arrangement.
    for (QWidget *island : islands)
        m_grid2->removeWidget(island);
    // A hidden menu grid is not in the list above, so it has to leave the layout separately when
    // the window turns narrow.
    if (!m_grid->isVisibleTo(this))
        m_grid2->removeWidget(m_grid);
    // With two columns the order is row by row: summary at (0,0), menu grid at (0,1), lines at
    // (1,0), payments at (1,1). With one column the index is simply the row.
    for (int i = 0; i < islands.size(); ++i)
        m_grid2->addWidget(islands[i], two ? i / 2 : i, two ? i % 2 : 0, Qt::AlignTop);
}

void AddOrderScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width may have crossed a layout limit, so the header and islands are placed again before
    // the floating button.
    placeHeader();
    placeFloatingButton(findChild<CustomFloatActionButton *>(QStringLiteral("saveOrder")));
}

void AddOrderScreen::openLineDialog(int index)
{
    std::optional<Item> old;
    // An index outside the list, such as the default -1, leaves this empty and the dialog makes a
    // new line. The panel gets a copy, so the state changes only through the callback.
    if (index >= 0 && index < m_state->lines().size())
        old = m_state->lines()[index];
    // Whether this is an edit is settled when the dialog opens and is captured with the index, so
    // the callback does not have to judge the index again.
    auto *panel = new ItemToBillPanel(old, [this, index, editing = old.has_value()](const Item &line) {
        if (editing)
            m_state->replaceLine(index, line);
        else
            m_state->appendLine(line);
    }, window());
    panel->showOver();
}

void AddOrderScreen::openQuickAdd()
{
    Navigator *nav = GlobalTask::navigator();
    if (!nav)
        return;
    // The answer arrives after this method has returned, when the editor may already be gone; the
    // QPointer is null then and the result is dropped.
    QPointer<AddOrderScreen> self(this);
    nav->pushNamed(QStringLiteral("quick-add-screen"), QVariant(), [self](const std::optional<QVariant> &result) {
        // Leaving the page without a list of items adds nothing to the order.
        if (self && result && result->canConvert<QList<Item>>())
            self->m_state->addToItemList(result->value<QList<Item>>());
    });
}

void AddOrderScreen::openPaymentDialog(int index)
{
    std::optional<Payment> old;
    // A new payment offers the figure the band shows owed: taken as offered, it settles.
    double amount = OrderTools::figures(*m_state).owed;
    // An existing payment opens with its own amount instead of the sum still owed.
    if (index >= 0 && index < m_state->payments().size()) {
        old = m_state->payments()[index];
        amount = old->amount;
    }
    auto *dialog = new PaymentToBill(amount, old, [this, index, editing = old.has_value()](const Payment &p) {
        if (editing)
            m_state->replacePayment(index, p);
        else
            m_state->addPayment(p);
    }, window());
    dialog->showOver();
}

void AddOrderScreen::openNumberDialog()
{
    auto *dialog = new DialogTextField(QString::number(m_state->orderNumber()), [this](double value) {
        // The dialog hands over a double, which is rounded to the nearest whole number: 12.6 would
        // become 13.
        m_state->setOrderNumber(std::llround(value));
    }, window());
    dialog->showOver();
}

void AddOrderScreen::openPrintPanel()
{
    // The panel gets an order built from the editor's state, so edits can be printed without
    // saving them here first.
    auto *panel = new PrintPanel(m_state->buildOrder(), m_state->isEditing(), window());
    panel->showOver();
}

// Runs the state's save and answers each outcome. True is returned only when this very call stored
// the order; an answer given to one of the questions later saves and closes through its own
// callback.
bool AddOrderScreen::saveBillOnLocalStorage()
{
    auto result = m_state->save();
    if (result == OrderEditorState::SaveResult::numberTaken) {
        QPointer<AddOrderScreen> self(this);
        askNumberTaken(QStringLiteral("سفارش دیگری با شماره ") +
                           utils::toPersianDigits(QString::number(m_state->orderNumber())) +
                           QStringLiteral(" ثبت شده است. با همین شماره ذخیره شود؟"),
                       [self] {
                           // Saves under the same number after the person agreed to it. The
                           // outcome is handled here because the first call has already returned
                           // false.
                           const auto r = self->m_state->save(true);
                           if (r == OrderEditorState::SaveResult::saved)
                               self->closeEditor(true);
                           else if (r == OrderEditorState::SaveResult::refused)
                               UserMessages::showSnack(self, QStringLiteral("ذخیره سفارش ناموفق بود"), SnackType::error,
                                                       self->m_state->lastReason());
                           else if (r == OrderEditorState::SaveResult::failed)
                               ErrorHandler::errorManger(self, self->m_state->lastError(),
                                                         {.showSnackbar = true,
                                                          .title = QStringLiteral("ذخیره سفارش ناموفق بود"),
                                                          .reason = self->m_state->lastReason()});
                       });
        return false;
    }
    switch (result) {
    case OrderEditorState::SaveResult::saved:
        // The number shown was taken meanwhile: the cashier hears the one it was given.
        if (const auto shown = m_state->movedFrom())
            UserMessages::showSnack(window(), OrderEditorState::movedMessage(*shown, m_state->orderNumber()), SnackType::warning);
        // The message about a moved number is shown on the window rather than on this editor,
        // because the editor closes right after it.
        closeEditor(true);
        return true;
    case OrderEditorState::SaveResult::noLines:
        UserMessages::showSnack(this, OrderEditorState::noLinesMessage(), SnackType::error);
        break;
    case OrderEditorState::SaveResult::storedChanged: {
        QPointer<AddOrderScreen> self(this);
        // The third argument is true when no stored order is left. The first callback gives up the
        // edits for the stored order, the second keeps them and saves over it.
        askStoredChange(QStringLiteral("این سفارش"), m_state->storedChangeLines(), !m_state->storedNow(),
                        [self] { self->takeStoredOrder(); },
                        [self] {
                            // The choice is passed to the state before saving is tried again. That
                            // second try runs the whole method, so a taken number or a refused
                            // amount is still reported.
                            self->m_state->saveOverStored();
                            self->showStoredChangeNotice(false);
                            self->saveBillOnLocalStorage();
                        });
        break;
    }
    case OrderEditorState::SaveResult::failed:
        ErrorHandler::errorManger(this, m_state->lastError(),
                                  {.showSnackbar = true,
                                   .title = QStringLiteral("ذخیره سفارش ناموفق بود"),
                                   .reason = m_state->lastReason()});
        break;
    case OrderEditorState::SaveResult::refused:
        // Told, not logged: nothing failed, the amounts stay for the cashier to mend.
        UserMessages::showSnack(this, QStringLiteral("ذخیره سفارش ناموفق بود"), SnackType::error, m_state->lastReason());
        break;
    // Answered before the switch with a return, so this case is not reached; it keeps the list of
    // results complete.
    case OrderEditorState::SaveResult::numberTaken:
        break;
    }
    return false;
}

void AddOrderScreen::takeStoredOrder()
{
    const bool taken = m_state->takeStored();
    // Asked after takeStored, so the notice follows the comparison with the state as it is now.
    showStoredChangeNotice(m_state->storedDiffers());
    if (!taken) {
        // Deleted meanwhile: there is nothing stored to show.
        closeEditor(false);
        return;
    }
    // refreshHeader does not touch the table number or the description, so they would go on
    // showing the dropped edits without these calls.
    m_table->setText(m_state->tableText());
    m_description->setText(m_state->description());
    m_description->setOpen(m_state->showDescription());
    refreshHeader();
    UserMessages::showSnack(this, QStringLiteral("سفارش همان‌طور که ذخیره شده است نشان داده شد"), SnackType::normal);
}

bool AddOrderScreen::hasUnsavedChanges() const { return m_state->didUpdateData(); }
