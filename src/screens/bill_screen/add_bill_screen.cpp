#include "screens/bill_screen/add_bill_screen.h"

#include "common/widgets/text_limit.h"

#include <QToolButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/pdf/invoice_figures.h"
#include "common/time/time.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_toggle_button.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/global_task.h"
#include "constants/translators.h"
#include "constants/user_messages.h"
#include "constants/money_rule.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "navigator.h"
#include "screens/home_screen/services/box_watcher.h"
#include "services/yurn_boxes.h"
#include "screens/bill_screen/panels/bill_dialogs.h"
#include "screens/bill_screen/panels/bill_panels.h"
#include "screens/bill_screen/parts/bill_parts.h"
#include "screens/bill_screen/services/bill_editor_state.h"
#include "screens/bill_screen/services/price_refresh.h"
#include "screens/customer_screen/widgets/customer_info_holder.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "screens/orders_screen/widgets/editor_fields.h"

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
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QFrame *switchCard(QCheckBox *box, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("switchCard"));
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(8, 6, 8, 6);
    l->addWidget(box);
    return card;
}

template <class T>
std::optional<T> valueOf(const QVariant &v)
{
    if (v.canConvert<T>())
        return v.value<T>();
    if (v.canConvert<std::shared_ptr<T>>()) {
        auto p = v.value<std::shared_ptr<T>>();
        if (p)
            return T(*p);
    }
    return std::nullopt;
}

} // namespace

QWidget *AddBill::fromArgument(const QVariant &argument)
{
    std::optional<Bill> oldBill;
    std::optional<User> oldCustomer;
    QString type;
    if (argument.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = argument.toMap();
        if (map.contains(QStringLiteral("oldBill")))
            oldBill = valueOf<Bill>(map.value(QStringLiteral("oldBill")));
        if (map.contains(QStringLiteral("oldCustomer")))
            oldCustomer = valueOf<User>(map.value(QStringLiteral("oldCustomer")));
        type = map.value(QStringLiteral("type")).toString();
    } else if (argument.isValid()) {
        oldBill = valueOf<Bill>(argument);
    }
    return new AddBill(oldBill, oldCustomer, type);
}

AddBill::AddBill(const std::optional<Bill> &oldBill, const std::optional<User> &oldCustomer, const QString &type,
                 QWidget *parent)
    : EditorPage(parent)
{
    setObjectName(QStringLiteral("addBill"));
    setLayoutDirection(Qt::RightToLeft);
    m_state = new BillEditorState(oldBill, oldCustomer, type, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_appBar = new QFrame(this);
    m_appBar->setObjectName(QStringLiteral("billAppBar"));
    m_appBar->setFixedHeight(64);
    auto *bar = new QHBoxLayout(m_appBar);
    bar->addWidget(makeBackButton(m_appBar));
    m_title = new QLabel(m_appBar);
    m_title->setObjectName(QStringLiteral("billTitle"));
    m_title->setStyleSheet(QStringLiteral("color:white;font-weight:bold;font-size:14pt;background:transparent"));
    bar->addWidget(m_title, 1);
    bar->addWidget(actionButton(QStringLiteral("چاپ و نمایش"), QStringLiteral("share"), KitStyle::teal(),
                                [this] { openPrintPanel(); }, m_appBar));
    root->addWidget(m_appBar);
    // Told as soon as the stored record changes behind the editor (a waiter's edit, say).
    root->addWidget(makeStoredChangeNotice(QStringLiteral("این فاکتور")));
    auto *storedWatcher = new BoxWatcher(this);
    if (YurnBoxes::isOpen(YurnBoxes::billDb))
        storedWatcher->watch(YurnBoxes::getBills());
    connect(storedWatcher, &BoxWatcher::changed, this, [this] { showStoredChangeNotice(m_state->storedDiffers()); });

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    root->addLayout(body, 1);
    auto *sideScroll = new QScrollArea(this);
    sideScroll->setWidgetResizable(true);
    sideScroll->setFrameShape(QFrame::NoFrame);
    // The panel has a fixed width: what it holds wraps to it, it never scrolls sideways.
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *sideInner = new QWidget(sideScroll);
    sideInner->setObjectName(QStringLiteral("billSide"));
    sideInner->setStyleSheet(QStringLiteral("QWidget#billSide{background:#FAFAFA}"));
    m_sideLayout = new QVBoxLayout(sideInner);
    sideScroll->setWidget(sideInner);
    m_side = sideScroll;
    body->addWidget(m_side);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(m_scroll);
    auto *contentLayout = new QVBoxLayout(content);
    m_topSlot = new QWidget(content);
    m_topLayout = new QVBoxLayout(m_topSlot);
    m_topLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_topSlot);
    m_islandHost = new QWidget(content);
    m_grid = new QGridLayout(m_islandHost);
    m_grid->setSpacing(16);
    m_grid->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_islandHost, 0, Qt::AlignHCenter);
    contentLayout->addSpacing(90);
    contentLayout->addStretch();
    m_scroll->setWidget(content);
    body->addWidget(m_scroll, 1);

    // summary island
    m_summary = new QFrame(m_islandHost);
    m_summary->setObjectName(QStringLiteral("billIsland"));
    m_summary->setStyleSheet(QStringLiteral("QFrame#billIsland{background:white;border:1px solid #E0E0E0;border-radius:12px}"));
    auto *sc = new QVBoxLayout(m_summary);
    m_preNote = new QLabel(QStringLiteral("این پیش‌فاکتور در موجودی و حساب‌ها محاسبه نمی‌شود."), m_summary);
    m_preNote->setWordWrap(true);
    m_preNote->setStyleSheet(QStringLiteral("background:#FFF8E1;color:#FF6F00;border-radius:8px;padding:6px"));
    sc->addWidget(m_preNote);
    m_summaryRows = new QVBoxLayout;
    sc->addLayout(m_summaryRows);
    sc->addWidget(utils::customDivider(m_summary));
    m_payable = new QLabel(m_summary);
    m_payable->setObjectName(QStringLiteral("billPayable"));
    sc->addWidget(m_payable);

    m_charges = new BillExpenseList(m_islandHost);
    m_picker = new BillItemPicker(&m_state->lines(), [this] { return m_state->isCost(); },
                                  [this] { m_state->notifyChanged(); }, BillItemPicker::Look::part, m_islandHost);
    m_lines = new BillLinesIsland(m_islandHost);
    m_payments = new BillPaymentsIsland(m_islandHost);
    connect(m_charges, &BillExpenseList::addCharge, this, [this] { openServiceEditor(-1); });
    connect(m_charges, &BillExpenseList::editCharge, this, [this](int i) { openServiceEditor(i); });
    connect(m_charges, &BillExpenseList::removeCharge, m_state, &BillEditorState::removeService);
    connect(m_lines, &BillLinesIsland::editLine, this, &AddBill::openLineEditor);
    connect(m_lines, &BillLinesIsland::removeLine, m_state, &BillEditorState::removeLine);
    connect(m_lines, &BillLinesIsland::refreshPrices, this, &AddBill::openPriceRefresh);
    connect(m_payments, &BillPaymentsIsland::editPayment, this, [this](int i) { openPaymentDialog(i); });
    connect(m_payments, &BillPaymentsIsland::removePayment, m_state, &BillEditorState::removePayment);

    buildHeader();
    CustomFloatActionButton::Options fab;
    fab.icon = QStringLiteral("done");
    fab.label = QStringLiteral("ذخیره فاکتور");
    fab.tooltip = QStringLiteral("ذخیره فاکتور");
    auto *save = new CustomFloatActionButton([this] { saveBill(); }, fab, this);
    save->setObjectName(QStringLiteral("saveBill"));
    save->setFocusPolicy(Qt::StrongFocus);
    connect(m_state, &BillEditorState::changed, this, &AddBill::refresh);
    refresh();
    placeHeader();
}

void AddBill::buildHeader()
{
    m_header = new QWidget(this);
    auto *col = new QVBoxLayout(m_header);
    col->setContentsMargins(8, 8, 8, 8);
    const QStringList types = BillType::namesList();
    QStringList titles;
    for (const QString &t : types)
        titles << QStringLiteral("فاکتور ") + translators::billTypeTranslate(this, t);
    m_typeToggle = new CustomToggleButton(titles, titles.value(types.indexOf(m_state->billType()), titles.first()),
                                          [this](int i) { askTypeChange(i); }, {}, m_header);
    m_typeToggle->setObjectName(QStringLiteral("billTypeToggle"));
    col->addWidget(m_typeToggle);

    m_preBill = new QCheckBox(m_header);
    m_preBill->setObjectName(QStringLiteral("preBillSwitch"));
    m_preBill->setChecked(m_state->preBill());
    connect(m_preBill, &QCheckBox::toggled, m_state, &BillEditorState::setPreBill);
    m_preCard = switchCard(m_preBill, m_header);
    col->addWidget(m_preCard);
    m_returned = new QCheckBox(m_header);
    m_returned->setObjectName(QStringLiteral("returnSwitch"));
    m_returned->setChecked(m_state->isReturned());
    connect(m_returned, &QCheckBox::toggled, m_state, &BillEditorState::setReturned);
    m_returnCard = switchCard(m_returned, m_header);
    col->addWidget(m_returnCard);

    auto *customerRow = new QHBoxLayout;
    m_customer = new CustomerInfoHolder(m_state->customer(), m_header);
    connect(m_customer, &CustomerInfoHolder::customerChanged, this,
            [this](const std::optional<User> &c) { m_state->setCustomer(c); });
    m_removeCustomer = new QPushButton(QStringLiteral("حذف"), m_header);
    m_removeCustomer->setObjectName(QStringLiteral("removeCustomer"));
    connect(m_removeCustomer, &QPushButton::clicked, this, [this] { m_state->setCustomer(std::nullopt); });
    customerRow->addWidget(m_customer, 1);
    customerRow->addWidget(m_removeCustomer, 0, Qt::AlignTop);
    col->addLayout(customerRow);

    if (m_state->isEditing()) {
        auto row = [&](const QString &label, const QString &value) {
            auto *r = new QHBoxLayout;
            auto *l = new QLabel(label, m_header);
            auto *v = new QLabel(value, m_header);
            for (QLabel *x : {l, v})
                x->setStyleSheet(QStringLiteral("font-size:10pt;color:#616161"));
            r->addWidget(l);
            r->addStretch();
            r->addWidget(v);
            col->addLayout(r);
        };
        row(QStringLiteral("تاریخ ثبت:"), BillTexts::date(m_state->billDate()));
        row(QStringLiteral("تاریخ ویرایش:"), BillTexts::date(m_state->modifiedDate()));
        col->addWidget(utils::customDivider(m_header));
    }
    m_delivery = new TitleButton(QStringLiteral("تاریخ تحویل:"), QString(), [this] {
        QPointer<AddBill> self(this);
        TimeTools::chooseDate(window(), m_state->deliveryDate(), [self](const std::optional<QDateTime> &d) {
            if (self && d)
                self->m_state->setDeliveryDate(*d);
        });
    }, 0, m_header);
    m_number = new TitleButton(QStringLiteral("شماره فاکتور:"), QString(), [this] { openNumberDialog(); }, 0, m_header);
    m_due = new TitleButton(QStringLiteral("تاریخ تسویه:"), QString(), [this] {
        QPointer<AddBill> self(this);
        TimeTools::chooseDate(window(), m_state->dueDate(), [self](const std::optional<QDateTime> &d) {
            if (self && d)
                self->m_state->setDueDate(*d);
        });
    }, 0, m_header);
    col->addWidget(m_delivery);
    col->addWidget(m_number);
    col->addWidget(m_due);

    m_addDescription = new QPushButton(KitStyle::icon(QStringLiteral("add"), QColor(0x42, 0x42, 0x42), 16),
                                       QStringLiteral("افزودن توضیحات فاکتور"), m_header);
    m_addDescription->setObjectName(QStringLiteral("addDescription"));
    m_addDescription->setFlat(true);
    connect(m_addDescription, &QPushButton::clicked, this, [this] {
        m_state->setShowDescription(true);
        m_description->setFocus();
    });
    col->addWidget(m_addDescription);
    m_description = new QLineEdit(m_header);
    m_description->setObjectName(QStringLiteral("billDescription"));
    m_description->setPlaceholderText(QStringLiteral("توضیحات فاکتور"));
    m_description->setMaxLength(35);
    TextLimit::attach(m_description);
    m_description->setText(m_state->description());
    connect(m_description, &QLineEdit::textEdited, m_state, &BillEditorState::setDescription);
    col->addWidget(m_description);

    auto *buttons = new QWidget(m_header);
    auto *flow = new FlowLayout(8, 8, buttons);
    flow->addWidget(actionButton(QStringLiteral("افزودن کالا"), QStringLiteral("add"), QColor(0xFF, 0xB3, 0x00),
                                 [this] { openQuickAdd(); }, buttons));
    flow->addWidget(actionButton(QStringLiteral("افزودن خدمت/هزینه"), QStringLiteral("settings"), QColor(0x5E, 0x35, 0xB1),
                                 [this] { openServiceEditor(-1); }, buttons));
    flow->addWidget(actionButton(QStringLiteral("پرداخت جدید"), QStringLiteral("wallet"), KitStyle::teal(),
                                 [this] { openPaymentDialog(-1); }, buttons));
    col->addWidget(buttons);
    col->addStretch();
}

QString AddBill::titleText() const
{
    // the kind as the list names it: "فاکتور فروش برگشتی" while the return switch is on
    return (m_state->preBill() ? QStringLiteral("پیش‌") : QString()) + QStringLiteral("فاکتور ") +
           translators::billTypeTranslate(this, m_state->billType()) +
           (m_state->isReturned() ? QStringLiteral(" برگشتی") : QString());
}

QList<std::pair<QString, QString>> AddBill::summaryRows() const { return m_summaryTexts; }

void AddBill::refresh()
{
    const Bill bill = m_state->bill();
    m_title->setText(titleText());
    m_appBar->setStyleSheet(m_state->isCost()
                                ? QStringLiteral("QFrame#billAppBar{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #C62828,stop:1 #EF5350)}")
                                : QStringLiteral("QFrame#billAppBar{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #EF6C00,stop:1 #FFA726)}"));
    const QStringList types = BillType::namesList();
    const int typeIndex = types.indexOf(m_state->billType());
    if (typeIndex >= 0 && m_typeToggle->selectedIndex() != typeIndex)
        m_typeToggle->setSelected(QStringLiteral("فاکتور ") + translators::billTypeTranslate(this, m_state->billType()));

    m_preBill->setText(QStringLiteral("پیش‌فاکتور\n") + (m_state->preBill() ? QStringLiteral("بدون اثر بر موجودی و حساب‌ها")
                                                                          : QStringLiteral("فاکتور قطعی")));
    m_preCard->setStyleSheet(m_state->preBill() ? QStringLiteral("QFrame#switchCard{background:#FFF8E1;border:1px solid #FFB300;border-radius:10px}")
                                                : QStringLiteral("QFrame#switchCard{background:white;border:1px solid #E0E0E0;border-radius:10px}"));
    m_returned->setText(QStringLiteral("فاکتور برگشتی\n") + (m_state->isReturned() ? QStringLiteral("محاسبات معکوس بر انبار")
                                                                                   : QStringLiteral("فاکتور عادی")));
    m_returnCard->setStyleSheet(m_state->isReturned() ? QStringLiteral("QFrame#switchCard{background:#FFEBEE;border:1px solid #E53935;border-radius:10px}")
                                                      : QStringLiteral("QFrame#switchCard{background:white;border:1px solid #E0E0E0;border-radius:10px}"));
    m_customer->setCustomer(m_state->customer());
    m_removeCustomer->setVisible(m_state->customer().has_value());
    m_delivery->setValue(BillTexts::date(m_state->deliveryDate()));
    m_number->setValue(utils::toPersianDigits(QString::number(m_state->billNumber())));
    m_due->setValue(m_state->dueDate() ? BillTexts::date(*m_state->dueDate()) : QStringLiteral("نامشخص"));
    const bool showDescription = m_state->showDescription() || !m_state->description().trimmed().isEmpty();
    m_addDescription->setVisible(!showDescription);
    m_description->setVisible(showDescription);

    // summary
    m_preNote->setVisible(m_state->preBill());
    while (QLayoutItem *item = m_summaryRows->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // The bill's figures as its lines' cards and its papers show them; the rounding row
    // takes up what they differ by from the figure owed.
    const InvoiceFigures f(bill, InvoiceFigures::Listing::asStored, QString());
    m_summaryTexts = {
        {QStringLiteral("جمع فاکتور / کالاها"), MoneyRule::text(f.purchases)},
        {QStringLiteral("جمع پرداختی‌ها"), MoneyRule::text(f.paid)},
        {QStringLiteral("پرداخت نقد"), MoneyRule::text(bill.cashSum())},
        {QStringLiteral("پرداخت کارتخوان"), MoneyRule::text(bill.atmSum())},
        {QStringLiteral("پرداخت کارت به کارت"), MoneyRule::text(bill.cardSum())},
        {QStringLiteral("پرداخت چک"), MoneyRule::text(bill.chequeSum())},
        {QStringLiteral("تخفیف"), MoneyRule::text(f.discount)},
        {QStringLiteral("مالیات"), MoneyRule::text(f.tax)},
    };
    if (f.rounding != 0)
        m_summaryTexts.append({QStringLiteral("گرد کردن"), MoneyRule::text(f.rounding)});
    for (const auto &[label, value] : m_summaryTexts) {
        auto *row = new QWidget(m_summary);
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 1, 0, 1);
        rl->addWidget(new QLabel(label, row));
        rl->addStretch();
        rl->addWidget(new QLabel(value, row));
        m_summaryRows->addWidget(row);
    }
    // What is owed as a person reads it: paying the figure shown or offered settles.
    // A return's reads with a minus: the shop owes it back (InvoiceFigures::balanceOf).
    const double payable = f.balance;
    m_payable->setText(QStringLiteral("قابل پرداخت / مانده:   ") + BillTexts::money(payable));
    m_payable->setStyleSheet(QStringLiteral("background:%1;color:white;font-weight:bold;border-radius:8px;padding:8px")
                                 .arg(BillTexts::balanceColour(payable).name(QColor::HexRgb).toUpper()));

    m_charges->setCharges(m_state->services());
    m_lines->setLines(m_state->lines(), m_state->isEditing());
    m_payments->setPayments(m_state->payments());
    m_picker->rebuild();
}

void AddBill::placeHeader()
{
    const ScreenType cls = utils::screenType(double(width()));
    m_class = cls;
    const bool side = cls != ScreenType::mobile;
    if (side) {
        if (m_header->parentWidget() != m_sideLayout->parentWidget())
            m_sideLayout->addWidget(m_header);
        m_side->setFixedWidth(cls == ScreenType::desktop ? 280 : 250);
    } else if (m_header->parentWidget() != m_topSlot) {
        m_topLayout->addWidget(m_header);
    }
    m_side->setVisible(side);
    m_topSlot->setVisible(!side);
    m_picker->setVisible(side);
    layoutIslands();
}

void AddBill::layoutIslands()
{
    const int sideWidth = m_class == ScreenType::desktop ? 280 : m_class == ScreenType::tablet ? 250 : 0;
    const int available = std::min(1240, width() - sideWidth - 40);
    const bool two = available >= 900;
    const int w = two ? std::min(600, (available - 16) / 2) : std::max(200, available);
    QList<QWidget *> islands = {m_summary, m_charges};
    if (m_class != ScreenType::mobile)
        islands << m_picker;
    islands << m_lines << m_payments;
    for (QWidget *island : {static_cast<QWidget *>(m_summary), static_cast<QWidget *>(m_charges),
                            static_cast<QWidget *>(m_picker), static_cast<QWidget *>(m_lines),
                            static_cast<QWidget *>(m_payments)}) {
        m_grid->removeWidget(island);
        island->setFixedWidth(w);
    }
    m_islandHost->setFixedWidth(two ? 2 * w + 16 : w);
    for (int i = 0; i < islands.size(); ++i)
        m_grid->addWidget(islands[i], two ? i / 2 : i, two ? i % 2 : 0, Qt::AlignTop);
}

void AddBill::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeHeader();
    placeFloatingButton(findChild<CustomFloatActionButton *>(QStringLiteral("saveBill")));
}

void AddBill::askTypeChange(int index)
{
    const QString type = BillType::namesList().value(index);
    if (type.isEmpty() || type == m_state->billType()) {
        refresh();
        return;
    }
    // the toggle shows the current type until the question is answered
    refresh();
    QPointer<AddBill> self(this);
    auto alertRef = std::make_shared<QPointer<CustomAlert>>();
    auto *alert = new CustomAlert(
        QStringLiteral("تغییر نوع فاکتور به ") + translators::billTypeTranslate(this, type),
        [self, alertRef, type] {
            if (*alertRef)
                (*alertRef)->closeWith(QVariant(true));
            if (self)
                self->m_state->setBillType(type);
        },
        {}, nullptr, window());
    *alertRef = alert;
    alert->setObjectName(QStringLiteral("typeQuestion"));
    connect(alert, &CustomAlert::answered, alert, &QObject::deleteLater);
    alert->open();
}

void AddBill::openQuickAdd()
{
    Navigator *nav = GlobalTask::navigator();
    if (!nav)
        return;
    QPointer<AddBill> self(this);
    QVariantMap args;
    args.insert(QStringLiteral("type"), m_state->billType());
    args.insert(QStringLiteral("isReturned"), m_state->isReturned());
    nav->pushNamed(QStringLiteral("/AddPurchaseScreen"), args, [self](const std::optional<QVariant> &result) {
        if (self && result && result->canConvert<QList<Purchase>>())
            self->m_state->mergeLines(result->value<QList<Purchase>>());
    });
}

void AddBill::openServiceEditor(int index)
{
    std::optional<ExpenseItem> old;
    if (index >= 0 && index < m_state->services().size())
        old = m_state->services()[index];
    QPointer<AddBill> self(this);
    auto *dialog = new ServiceEditorDialog(old, [self, index, editing = old.has_value()](const ExpenseItem &e) {
        if (!self)
            return;
        if (editing)
            self->m_state->replaceService(index, e);
        else
            self->m_state->addService(e);
    }, window());
    dialog->showOver();
}

void AddBill::openPaymentDialog(int index)
{
    std::optional<Payment> old;
    double amount = m_state->bill().owed();
    if (index >= 0 && index < m_state->payments().size()) {
        old = m_state->payments()[index];
        amount = old->amount;
    }
    QPointer<AddBill> self(this);
    auto *dialog = new PaymentToBill(amount, old, [self, index, editing = old.has_value()](const Payment &p) {
        if (!self)
            return;
        if (editing)
            self->m_state->replacePayment(index, p);
        else
            self->m_state->addPayment(p);
    }, window());
    dialog->showOver();
}

void AddBill::openLineEditor(int index)
{
    if (index < 0 || index >= m_state->lines().size())
        return;
    QPointer<AddBill> self(this);
    auto *panel = new WareToBillPanel(m_state->lines()[index], m_state->isCost(), m_state->isReturned(),
                                      [self, index](const Purchase &line) {
                                          if (self)
                                              self->m_state->replaceLine(index, line);
                                      },
                                      window());
    panel->showOver();
}

void AddBill::openNumberDialog()
{
    QPointer<AddBill> self(this);
    auto *dialog = new BillNumberDialog(QString::number(m_state->billNumber()), [self](const QString &text) {
        return self && self->m_state->setBillNumberText(text);
    }, window());
    dialog->showOver();
}

void AddBill::openPriceRefresh()
{
    if (m_state->lines().isEmpty()) {
        UserMessages::showSnack(this, QStringLiteral("کالایی برای بروزرسانی قیمت وجود ندارد"), SnackType::warning);
        return;
    }
    QPointer<AddBill> self(this);
    auto *dialog = new BillPriceUpdateDialog(m_state->lines(), m_state->isCost(), [self](const QList<Purchase> &lines) {
        if (!self)
            return;
        // Said only when a price some line reads did change; otherwise the lines stay.
        if (!BillPriceRefresh::changesFigures(self->m_state->lines(), lines)) {
            UserMessages::showSnack(self, QStringLiteral("قیمت هیچ کالایی تغییر نکرد"), SnackType::normal);
            return;
        }
        self->m_state->setLines(lines);
        UserMessages::showSnack(self, QStringLiteral("قیمت کالاها از انبار بروزرسانی شد"), SnackType::success);
    }, window());
    dialog->showOver();
}

void AddBill::openPrintPanel()
{
    if (!m_state->customer()) {
        UserMessages::showSnack(this, BillEditorState::noCustomerMessage(), SnackType::warning);
        return;
    }
    auto *panel = new BillPrintPanel(m_state->bill(), window());
    panel->showOver();
}

bool AddBill::saveBill()
{
    const auto result = m_state->save();
    switch (result) {
    case BillEditorState::SaveResult::saved:
        if (!m_state->stockWarning().isEmpty())
            UserMessages::showSnack(window(), m_state->stockWarning(), SnackType::warning);
        closeEditor(true);
        return true;
    case BillEditorState::SaveResult::noCustomer:
        UserMessages::showSnack(this, BillEditorState::noCustomerMessage(), SnackType::warning);
        break;
    case BillEditorState::SaveResult::storedChanged: {
        QPointer<AddBill> self(this);
        askStoredChange(QStringLiteral("این فاکتور"), m_state->storedChangeLines(), !m_state->storedNow(),
                        [self] { self->takeStoredBill(); },
                        [self] {
                            self->m_state->saveOverStored();
                            self->showStoredChangeNotice(false);
                            self->saveBill();
                        });
        break;
    }
    case BillEditorState::SaveResult::failed:
    case BillEditorState::SaveResult::refused:
        UserMessages::showSnack(this, QStringLiteral("ذخیره فاکتور انجام نشد"), SnackType::error, m_state->lastReason());
        break;
    case BillEditorState::SaveResult::numberTaken: {
        QPointer<AddBill> self(this);
        askNumberTaken(QStringLiteral("فاکتور دیگری با شماره ") +
                           utils::toPersianDigits(QString::number(m_state->billNumber())) +
                           QStringLiteral(" ثبت شده است. با همین شماره ذخیره شود؟"),
                       [self] {
                           const auto r = self->m_state->save(true);
                           if (r == BillEditorState::SaveResult::saved)
                               self->closeEditor(true);
                           else if (r == BillEditorState::SaveResult::failed || r == BillEditorState::SaveResult::refused)
                               UserMessages::showSnack(self, QStringLiteral("ذخیره فاکتور انجام نشد"), SnackType::error,
                                                       self->m_state->lastReason());
                       });
        break;
    }
    }
    return false;
}

void AddBill::takeStoredBill()
{
    const bool taken = m_state->takeStored();
    showStoredChangeNotice(m_state->storedDiffers());
    if (!taken) {
        // Deleted meanwhile: there is nothing stored to show.
        closeEditor(false);
        return;
    }
    m_preBill->setChecked(m_state->preBill());
    m_returned->setChecked(m_state->isReturned());
    m_description->setText(m_state->description());
    refresh();
    UserMessages::showSnack(this, QStringLiteral("فاکتور همان‌طور که ذخیره شده است نشان داده شد"), SnackType::normal);
}

bool AddBill::hasUnsavedChanges() const { return m_state->didUpdateData(); }
