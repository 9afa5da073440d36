#include "screens/bill_screen/panels/bill_dialogs.h"

#include "common/widgets/text_limit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "common/time/time.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/number_field.h"
#include "common/widgets/price_formatter.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "constants/global_task.h"
#include "constants/translators.h"
#include "constants/user_messages.h"
#include "constants/money_rule.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "models/raw_ware.h"
#include "screens/bill_screen/panels/bill_panels.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include "services/yurn_boxes.h"
#include "constants/bidi_text.h"
#include "services/amount_bounds.h"

namespace {

const QString kAccent = QStringLiteral("#ED921B");

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:#616161"));
    return l;
}

QLineEdit *lineField(const QString &placeholder, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setPlaceholderText(placeholder);
    e->setMaxLength(maxLength);
    TextLimit::attach(e);
    e->setClearButtonEnabled(false);
    e->setMinimumHeight(34);
    return e;
}

QLabel *message(QWidget *parent)
{
    auto *m = new QLabel(parent);
    m->setObjectName(QStringLiteral("dialogMessage"));
    m->setStyleSheet(QStringLiteral("color:#E53935"));
    m->setWordWrap(true);
    m->hide();
    return m;
}

QPushButton *mainButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setMinimumHeight(38);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:10px;padding:6px 14px;font-weight:bold}"
                                    "QPushButton:focus{border:2px solid #1A237E}")
                         .arg(kAccent));
    return b;
}

// A field of numbers styled as lineField: Persian digits, grouped, refused input told.
NumberField *numberField(const NumberRules &rules, const QString &placeholder, int maxLength, QWidget *parent)
{
    auto *e = new NumberField(rules, parent);
    e->setPlaceholderText(placeholder);
    e->setMaxLength(maxLength);
    e->setMinimumHeight(34);
    return e;
}

// An amount of the shop's currency: its fraction digits, never below zero.
NumberRules amountRules() { return NumberRules::decimal(0, 1e15, PriceFormatter::fractionDigitsFor(utils::currentCurrency())); }

} // namespace

// ---------------------------------------------------------------- line editor

WareToBillPanel::WareToBillPanel(const Purchase &line, bool isCost, bool returnBill,
                                 std::function<void(const Purchase &)> done, QWidget *parent)
    : QWidget(parent), m_draft(line, isCost, returnBill), m_done(std::move(done))
{
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);
    col->setSpacing(8);

    // name, with the stored raw wares proposed as one types, and the raw-ware picker
    col->addWidget(caption(QStringLiteral("نام کالا"), form));
    auto *nameRow = new QHBoxLayout;
    m_name = lineField(QStringLiteral("نام کالا"), 35, form);
    m_name->setObjectName(QStringLiteral("lineName"));
    m_name->setText(m_draft.nameText);
    QStringList names;
    if (YurnBoxes::isOpen(YurnBoxes::wareDb))
        for (const auto &w : YurnBoxes::getRawWare().values())
            if (w)
                names << w->wareName;
    auto *completer = new QCompleter(names, m_name);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    m_name->setCompleter(completer);
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &name) {
        for (const auto &w : YurnBoxes::getRawWare().values())
            if (w && w->wareName == name) {
                m_draft.chooseWare(*w);
                break;
            }
        refresh();
        rebuildChips();
    });
    m_suggest = nullptr;
    nameRow->addWidget(m_name, 1);
    auto *pick = new QPushButton(KitStyle::icon(QStringLiteral("add"), QColor(0x42, 0x42, 0x42), 16),
                                 QStringLiteral("انتخاب"), form);
    pick->setObjectName(QStringLiteral("pickWare"));
    pick->setAutoDefault(false);
    connect(pick, &QPushButton::clicked, this, [this] {
        Navigator *nav = GlobalTask::navigator();
        if (!nav)
            return;
        QPointer<WareToBillPanel> self(this);
        nav->pushNamed(QStringLiteral("/ware-list-screen"), QStringLiteral("wareToBill"),
                       [self](const std::optional<QVariant> &result) {
                           if (!self || !result || !result->canConvert<RawWare>())
                               return;
                           self->m_draft.chooseWare(result->value<RawWare>());
                           self->refresh();
                           self->rebuildChips();
                       });
    });
    nameRow->addWidget(pick);
    col->addLayout(nameRow);

    col->addWidget(caption(isCost ? QStringLiteral("قیمت خرید") : QStringLiteral("قیمت فروش"), form));
    m_price = numberField(amountRules(), isCost ? QStringLiteral("قیمت خرید") : QStringLiteral("قیمت فروش"), 35, form);
    m_price->setObjectName(QStringLiteral("linePrice"));
    m_price->setText(m_draft.priceText);
    col->addWidget(m_price);
    m_chipRow = new QWidget(form);
    new FlowLayout(6, 6, m_chipRow);
    col->addWidget(m_chipRow);

    auto *qtyRow = new QVBoxLayout;
    CounterTextfield::Options qo;
    qo.isDouble = true;
    qo.label = QStringLiteral("مقدار");
    qo.minValue = 0;
    qo.maxValue = AmountBounds::maxQuantity;
    m_quantity = new CounterTextfield(qo, form);
    m_quantity->setObjectName(QStringLiteral("lineQuantity"));
    m_quantity->setText(m_draft.quantityText);
    qtyRow->addWidget(m_quantity, 1);
    m_unit = new QComboBox(form);
    m_unit->setObjectName(QStringLiteral("lineUnit"));
    for (const QString &u : BillLineDraft::units())
        m_unit->addItem(translators::unitTranslate(this, u), u);
    const int unitIndex = BillLineDraft::units().indexOf(m_draft.unit);
    m_unit->setCurrentIndex(unitIndex < 0 ? 0 : unitIndex);
    connect(m_unit, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { m_draft.unit = m_unit->itemData(i).toString(); });
    m_unit->setMinimumHeight(32);
    qtyRow->addWidget(m_unit);
    col->addLayout(qtyRow);

    if (m_draft.showsTaxRow()) {
        auto *taxRow = new QVBoxLayout;
        CounterTextfield::Options to;
        to.isDouble = true;
        to.label = QStringLiteral("مالیات %");
        to.minValue = 0;
        to.maxValue = 100;
        m_tax = new CounterTextfield(to, form);
        m_tax->setObjectName(QStringLiteral("lineTax"));
        m_tax->setText(m_draft.taxText);
        to.label = QStringLiteral("تخفیف %");
        m_discount = new CounterTextfield(to, form);
        m_discount->setObjectName(QStringLiteral("lineDiscount"));
        m_discount->setText(m_draft.discountText);
        taxRow->addWidget(m_tax, 1);
        taxRow->addWidget(m_discount, 1);
        col->addLayout(taxRow);
    }
    col->addWidget(utils::customDivider(form));
    m_delivery = new TitleButton(QStringLiteral("تاریخ تحویل:"), BillTexts::date(m_draft.deliveryDate), [this] {
        QPointer<WareToBillPanel> self(this);
        TimeTools::chooseDate(m_dialog, m_draft.deliveryDate, [self](const std::optional<QDateTime> &d) {
            if (self && d) {
                self->m_draft.deliveryDate = *d;
                self->m_delivery->setValue(BillTexts::date(*d));
            }
        });
    }, 0, form);
    col->addWidget(m_delivery);
    col->addWidget(utils::customDivider(form));
    col->addWidget(caption(QStringLiteral("توضیحات کالا"), form));
    m_description = lineField(QStringLiteral("توضیحات کالا"), 35, form);
    m_description->setObjectName(QStringLiteral("lineDescription"));
    m_description->setText(m_draft.descriptionText);
    col->addWidget(m_description);
    if (m_draft.showsReturnSwitch()) {
        m_return = new QCheckBox(QStringLiteral("کالا برگشتی — محاسبه منفی در فاکتور"), form);
        m_return->setObjectName(QStringLiteral("lineReturn"));
        m_return->setChecked(m_draft.isReturnLine());
        m_return->setStyleSheet(QStringLiteral("QCheckBox:checked{color:#E53935;font-weight:bold}"));
        col->addWidget(m_return);
        connect(m_return, &QCheckBox::toggled, this, [this](bool on) {
            readFields();
            m_draft.setReturnLine(on);
            if (m_tax) {
                m_tax->setText(m_draft.taxText);
                m_tax->setEnabled(m_draft.taxEnabled());
            }
            refresh();
        });
    }
    if (m_tax)
        m_tax->setEnabled(m_draft.taxEnabled());
    m_message = message(form);
    col->addWidget(m_message);

    // the action row: the total, then the save button
    auto *actions = new QWidget;
    auto *ar = new QHBoxLayout(actions);
    ar->setContentsMargins(0, 0, 0, 0);
    auto *totalBox = new QVBoxLayout;
    totalBox->addWidget(caption(QStringLiteral("جمع نهایی کالا"), actions));
    m_total = new QLabel(actions);
    m_total->setObjectName(QStringLiteral("lineTotal"));
    m_total->setMinimumWidth(120);
    totalBox->addWidget(m_total);
    ar->addLayout(totalBox);
    auto *save = mainButton(QStringLiteral("ذخیره تغییرات"), actions);
    save->setObjectName(QStringLiteral("saveLine"));
    save->setIcon(KitStyle::icon(QStringLiteral("done"), Qt::white, 18));
    connect(save, &QPushButton::clicked, this, &WareToBillPanel::savePurchase);
    ar->addWidget(save, 1);

    m_dialog = new CustomDialog(QStringLiteral("ویرایش کالا"), form, CustomDialog::Options{{actions}}, parent);
    setParent(m_dialog);
    hide();
    for (QLineEdit *e : {m_price, m_name, m_description})
        connect(e, &QLineEdit::returnPressed, this, &WareToBillPanel::savePurchase);
    auto follow = [this](const QString &) {
        // A field set from the draft is no edit: reading the others back then would put
        // their old texts over what the draft just took (a chosen ware's quantity 1).
        if (m_filling)
            return;
        readFields();
        refresh();
    };
    connect(m_price, &QLineEdit::textChanged, this, follow);
    connect(m_quantity->lineEdit(), &QLineEdit::textChanged, this, follow);
    if (m_tax) {
        connect(m_tax->lineEdit(), &QLineEdit::textChanged, this, follow);
        connect(m_discount->lineEdit(), &QLineEdit::textChanged, this, follow);
    }
    rebuildChips();
    refresh();
}

void WareToBillPanel::readFields()
{
    m_draft.nameText = m_name->text();
    m_draft.priceText = m_price->text();
    m_draft.quantityText = m_quantity->text();
    if (m_tax) {
        m_draft.taxText = m_tax->text();
        m_draft.discountText = m_discount->text();
    }
    m_draft.descriptionText = m_description->text();
}

void WareToBillPanel::refresh()
{
    const bool wasFilling = m_filling;
    m_filling = true;
    if (m_name->text() != m_draft.nameText)
        m_name->setText(m_draft.nameText);
    if (m_price->text() != m_draft.priceText)
        m_price->setText(m_draft.priceText);
    if (m_quantity->text() != m_draft.quantityText)
        m_quantity->setText(m_draft.quantityText);
    const int unitIndex = BillLineDraft::units().indexOf(m_draft.unit);
    if (unitIndex >= 0)
        m_unit->setCurrentIndex(unitIndex);
    m_filling = wasFilling;
    const double total = m_draft.itemTotal();
    m_total->setText(MoneyRule::text(total));
    m_total->setStyleSheet(QStringLiteral("font-weight:bold;font-size:13pt;color:%1")
                               .arg(total < 0 ? QStringLiteral("#E53935") : kAccent));
}

void WareToBillPanel::rebuildChips()
{
    auto *flow = static_cast<FlowLayout *>(m_chipRow->layout());
    for (QPushButton *b : m_chips) {
        flow->removeWidget(b);
        b->deleteLater();
    }
    m_chips.clear();
    for (const auto &option : m_draft.priceOptions()) {
        auto *b = new QPushButton(option.label + QStringLiteral(": ") + BillTexts::money(option.price), m_chipRow);
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:10px;padding:2px 8px;background:#FFF3E0}"
                                        "QPushButton:focus{border:2px solid #1A237E}")
                             .arg(kAccent));
        const double price = option.price;
        connect(b, &QPushButton::clicked, this, [this, price] {
            readFields();
            m_draft.choosePrice(price);
            refresh();
        });
        flow->addWidget(b);
        m_chips << b;
    }
    m_chipRow->setVisible(!m_chips.isEmpty());
}

void WareToBillPanel::savePurchase()
{
    readFields();
    if (const QString why = m_draft.boundRefusal(); !why.isEmpty()) {
        m_message->setText(why);
        m_message->show();
        m_price->setFocus();
        return;
    }
    const auto line = m_draft.save();
    if (!line) {
        m_message->setText(QStringLiteral("قیمت ضروری !"));
        m_message->show();
        m_price->setFocus();
        return;
    }
    m_dialog->closeWith(QVariant(true));
    if (m_done)
        m_done(*line);
}

void WareToBillPanel::showOver()
{
    m_dialog->showOver();
    m_name->setFocus();
}

// ---------------------------------------------------------------- number dialog

BillNumberDialog::BillNumberDialog(const QString &current, std::function<bool(const QString &)> accept, QWidget *parent)
    : QWidget(parent), m_accept(std::move(accept))
{
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);
    col->addWidget(caption(QStringLiteral("شماره فاکتور"), form));
    m_field = numberField(NumberRules::whole(0, AmountBounds::maxNumber), QStringLiteral("شماره فاکتور"), 35, form);
    m_field->setObjectName(QStringLiteral("billNumberField"));
    m_field->setText(current);
    col->addWidget(m_field);
    m_message = message(form);
    col->addWidget(m_message);
    auto *ok = mainButton(QStringLiteral("تایید"), form);
    ok->setObjectName(QStringLiteral("confirmNumber"));
    col->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &BillNumberDialog::confirm);
    connect(m_field, &QLineEdit::returnPressed, this, &BillNumberDialog::confirm);
    // The request for a number goes once one is typed.
    connect(m_field, &QLineEdit::textChanged, m_message, [this](const QString &text) {
        if (!text.isEmpty())
            m_message->hide();
    });
    m_dialog = new CustomDialog(QStringLiteral("تغییر شماره فاکتور"), form, {}, parent);
    setParent(m_dialog);
    hide();
}

void BillNumberDialog::confirm()
{
    if (m_accept && !m_accept(m_field->text())) {
        m_message->setText(QStringLiteral("شماره فاکتور را به عدد وارد کنید"));
        m_message->show();
        return;
    }
    m_dialog->closeWith(QVariant(true));
}

void BillNumberDialog::showOver()
{
    m_dialog->showOver();
    m_field->setFocus();
    m_field->selectAll();
}

// ---------------------------------------------------------------- service charge

ServiceEditorDialog::ServiceEditorDialog(const std::optional<ExpenseItem> &oldService,
                                         std::function<void(const ExpenseItem &)> done, QWidget *parent)
    : QWidget(parent), m_draft(oldService), m_done(std::move(done))
{
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);
    col->addWidget(caption(QStringLiteral("عنوان هزینه (مانند حمل، پیک، بسته‌بندی)"), form));
    m_title = lineField(QStringLiteral("عنوان هزینه"), 35, form);
    m_title->setObjectName(QStringLiteral("chargeTitle"));
    m_title->setText(m_draft.titleText);
    m_title->installEventFilter(this);
    col->addWidget(m_title);
    m_suggestions = new QListWidget(form);
    m_suggestions->setObjectName(QStringLiteral("chargeSuggestions"));
    m_suggestions->setMaximumHeight(190);
    m_suggestions->hide();
    connect(m_suggestions, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { chooseSuggestion(m_suggestions->row(item)); });
    connect(m_suggestions, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { chooseSuggestion(m_suggestions->row(item)); });
    col->addWidget(m_suggestions);
    col->addWidget(caption(QStringLiteral("مبلغ هزینه"), form));
    m_amount = numberField(amountRules(), QStringLiteral("مبلغ هزینه"), 20, form);
    m_amount->setObjectName(QStringLiteral("chargeAmount"));
    m_amount->setText(m_draft.amountText);
    col->addWidget(m_amount);
    m_date = new TitleButton(QStringLiteral("تاریخ هزینه"), BillTexts::date(m_draft.serviceDate), [this] {
        QPointer<ServiceEditorDialog> self(this);
        TimeTools::chooseDate(m_dialog, std::nullopt, [self](const std::optional<QDateTime> &d) {
            if (self && d) {
                self->m_draft.serviceDate = *d;
                self->m_date->setValue(BillTexts::date(*d));
            }
        });
    }, 0, form);
    col->addWidget(m_date);
    m_addition = new QCheckBox(form);
    m_addition->setObjectName(QStringLiteral("chargeAddition"));
    auto setSwitchText = [this] {
        m_addition->setText(m_addition->isChecked() ? QStringLiteral("افزودن به فاکتور") : QStringLiteral("کسر از فاکتور"));
    };
    m_addition->setChecked(m_draft.isAddition);
    setSwitchText();
    connect(m_addition, &QCheckBox::toggled, this, [this, setSwitchText](bool on) {
        m_draft.isAddition = on;
        setSwitchText();
    });
    col->addWidget(m_addition);
    auto *help = caption(QStringLiteral("برای هزینه برگشتی، تخفیف یا اصلاح مبلغ استفاده کنید."), form);
    help->setWordWrap(true);
    col->addWidget(help);
    col->addWidget(caption(QStringLiteral("توضیحات"), form));
    m_description = lineField(QStringLiteral("توضیحات"), 35, form);
    m_description->setObjectName(QStringLiteral("chargeDescription"));
    m_description->setText(m_draft.descriptionText);
    col->addWidget(m_description);
    m_message = message(form);
    col->addWidget(m_message);
    auto *save = mainButton(QStringLiteral("ثبت هزینه"), form);
    save->setObjectName(QStringLiteral("saveCharge"));
    save->setIcon(KitStyle::icon(QStringLiteral("done"), Qt::white, 18));
    connect(save, &QPushButton::clicked, this, &ServiceEditorDialog::save);
    col->addWidget(save);
    for (QLineEdit *e : {m_amount, m_description})
        connect(e, &QLineEdit::returnPressed, this, &ServiceEditorDialog::save);
    connect(m_title, &QLineEdit::textChanged, this, [this] { refreshSuggestions(); });

    m_dialog = new CustomDialog(m_draft.isEditing() ? QStringLiteral("ویرایش هزینه متفرقه")
                                                    : QStringLiteral("افزودن هزینه متفرقه"),
                                form, {}, parent);
    setParent(m_dialog);
    hide();
    // the suggestions: the remembered charges first, then those of the stored bills
    QPointer<ServiceEditorDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_all = ChargeSuggestions::merged(ChargeSuggestions::loadSaved(), BillTools::storedBills());
        self->refreshSuggestions();
    });
}

bool ServiceEditorDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title) {
        if (event->type() == QEvent::FocusIn) {
            m_showSuggestions = true;
            refreshSuggestions();
        } else if (event->type() == QEvent::FocusOut) {
            QPointer<ServiceEditorDialog> self(this);
            QTimer::singleShot(250, this, [self] {
                if (self && !self->m_title->hasFocus() && !self->m_suggestions->hasFocus()) {
                    self->m_showSuggestions = false;
                    self->refreshSuggestions();
                }
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ServiceEditorDialog::refreshSuggestions()
{
    m_visible = m_showSuggestions ? ChargeSuggestions::visible(m_all, m_title->text()) : QList<ExpenseItem>();
    m_suggestions->clear();
    for (const ExpenseItem &e : m_visible) {
        QString text = BidiText::isolate(e.title);
        if (e.description && !e.description->trimmed().isEmpty())
            text += QStringLiteral(" — ") + BidiText::isolate(*e.description);
        text = BidiText::persianLine(text + QStringLiteral("   ") + MoneyRule::text(e.amount));
        m_suggestions->addItem(new QListWidgetItem(KitStyle::icon(QStringLiteral("undo"), QColor(0x75, 0x75, 0x75), 16), text));
    }
    const int rowHeight = std::max(24, m_suggestions->sizeHintForRow(0));
    m_suggestions->setFixedHeight(std::min(190, int(m_visible.size()) * rowHeight + 6));
    m_suggestions->setVisible(!m_visible.isEmpty());
}

void ServiceEditorDialog::readFields()
{
    m_draft.titleText = m_title->text();
    m_draft.amountText = m_amount->text();
    m_draft.descriptionText = m_description->text();
    m_draft.isAddition = m_addition->isChecked();
}

void ServiceEditorDialog::chooseSuggestion(int row)
{
    if (row < 0 || row >= m_visible.size())
        return;
    readFields();
    m_draft.takeSuggestion(m_visible[row]);
    m_showSuggestions = false;
    m_title->blockSignals(true);
    m_title->setText(m_draft.titleText);
    m_title->blockSignals(false);
    m_amount->setText(m_draft.amountText);
    m_description->setText(m_draft.descriptionText);
    m_addition->setChecked(m_draft.isAddition);
    m_amount->setFocus();
    refreshSuggestions();
}

void ServiceEditorDialog::save()
{
    readFields();
    const auto charge = m_draft.build();
    if (!charge) {
        m_message->setText(ChargeDraft::missingMessage());
        m_message->show();
        UserMessages::showSnack(m_dialog, ChargeDraft::missingMessage(), SnackType::warning);
        return;
    }
    ChargeSuggestions::remember(*charge);
    m_dialog->closeWith(QVariant(true));
    if (m_done)
        m_done(*charge);
}

void ServiceEditorDialog::showOver()
{
    m_dialog->showOver();
    m_title->setFocus();
}

// ---------------------------------------------------------------- price refresh

BillPriceUpdateDialog::BillPriceUpdateDialog(const QList<Purchase> &lines, bool isCost,
                                             std::function<void(const QList<Purchase> &)> done, QWidget *parent)
    : QWidget(parent), m_refresh(lines, isCost), m_done(std::move(done))
{
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);
    m_info = new QLabel(form);
    m_info->setObjectName(QStringLiteral("priceInfo"));
    m_info->setWordWrap(true);
    m_info->setStyleSheet(QStringLiteral("background:#E3F2FD;border-radius:8px;padding:8px"));
    col->addWidget(m_info);
    auto *bar = new QHBoxLayout;
    bar->addWidget(caption(QStringLiteral("کالاهای فاکتور:"), form), 1);
    auto *all = new QPushButton(QStringLiteral("انتخاب همه"), form);
    all->setObjectName(QStringLiteral("selectAll"));
    auto *none = new QPushButton(QStringLiteral("لغو همه"), form);
    none->setObjectName(QStringLiteral("selectNone"));
    for (auto *b : {all, none}) {
        b->setFlat(true);
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    connect(all, &QPushButton::clicked, this, [this] { toggleSelectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { toggleSelectAll(false); });
    col->addLayout(bar);

    auto *scroll = new QScrollArea(form);
    scroll->setFixedHeight(280);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *listHost = new QWidget;
    auto *list = new QVBoxLayout(listHost);
    if (m_refresh.entries().isEmpty()) {
        auto *empty = caption(QStringLiteral("کالایی یافت نشد"), listHost);
        empty->setAlignment(Qt::AlignCenter);
        list->addWidget(empty);
    }
    for (int i = 0; i < m_refresh.entries().size(); ++i) {
        const auto &e = m_refresh.entries()[i];
        auto *row = new QFrame(listHost);
        row->setObjectName(QStringLiteral("priceRow"));
        auto *rl = new QHBoxLayout(row);
        auto *check = new QCheckBox(row);
        check->setChecked(e.selected);
        connect(check, &QCheckBox::toggled, this, [this, i, row](bool on) {
            m_refresh.setSelected(i, on);
            row->setStyleSheet(on ? QStringLiteral("QFrame#priceRow{background:#FFF3E0;border:1px solid #ED921B;border-radius:8px}")
                                  : QStringLiteral("QFrame#priceRow{background:#F5F5F5;border-radius:8px}"));
            refreshTexts();
        });
        row->setStyleSheet(e.selected ? QStringLiteral("QFrame#priceRow{background:#FFF3E0;border:1px solid #ED921B;border-radius:8px}")
                                      : QStringLiteral("QFrame#priceRow{background:#F5F5F5;border-radius:8px}"));
        m_checks << check;
        rl->addWidget(check);
        auto *names = new QVBoxLayout;
        auto *name = new QLabel(e.line.wareName, row);
        name->setStyleSheet(QStringLiteral("font-weight:bold"));
        names->addWidget(name);
        QString old = QStringLiteral("قبلی: ") + BillTexts::money(e.oldPrice);
        const bool rose = e.newPrice > e.oldPrice;
        if (e.priceChanged())
            old += rose ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        names->addWidget(caption(old, row));
        rl->addLayout(names, 1);
        auto *news = new QVBoxLayout;
        news->addWidget(caption(QStringLiteral("قیمت جدید انبار:"), row));
        auto *price = new QLabel(BillTexts::money(e.newPrice), row);
        price->setStyleSheet(QStringLiteral("font-weight:bold;color:%1")
                                 .arg(!e.priceChanged() ? QStringLiteral("black")
                                                        : (rose ? QStringLiteral("#E53935") : QStringLiteral("#43A047"))));
        news->addWidget(price);
        rl->addLayout(news);
        list->addWidget(row);
    }
    list->addStretch();
    scroll->setWidget(listHost);
    col->addWidget(scroll);
    m_apply = mainButton(QString(), form);
    m_apply->setObjectName(QStringLiteral("applyPrices"));
    m_apply->setIcon(KitStyle::icon(QStringLiteral("check_circle"), Qt::white, 18));
    connect(m_apply, &QPushButton::clicked, this, &BillPriceUpdateDialog::apply);
    col->addWidget(m_apply);
    m_dialog = new CustomDialog(QStringLiteral("بروزرسانی قیمت‌ها از انبار/منو"), form, {}, parent);
    setParent(m_dialog);
    hide();
    refreshTexts();
}

void BillPriceUpdateDialog::refreshTexts()
{
    m_info->setText(utils::toPersianDigits(QStringLiteral("از ") + QString::number(m_refresh.entries().size()) +
                                           QStringLiteral(" کالا، تعداد ") + QString::number(m_refresh.changedCount()) +
                                           QStringLiteral(" کالا دارای تغییر قیمت در انبار/منو هستند.")));
    m_apply->setText(QStringLiteral("اعمال قیمت‌ها (") + utils::showCount(m_refresh.selectedCount()) +
                     QStringLiteral(")"));
}

void BillPriceUpdateDialog::toggleSelectAll(bool on)
{
    m_refresh.selectAll(on);
    for (QCheckBox *c : m_checks) {
        c->blockSignals(true);
        c->setChecked(on);
        c->blockSignals(false);
    }
    refreshTexts();
}

void BillPriceUpdateDialog::apply()
{
    const QList<Purchase> lines = m_refresh.apply();
    m_dialog->closeWith(QVariant(true));
    if (m_done)
        m_done(lines);
}

void BillPriceUpdateDialog::showOver()
{
    m_dialog->showOver();
    m_apply->setFocus();
}
