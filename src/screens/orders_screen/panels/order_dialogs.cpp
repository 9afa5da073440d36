/*
 * Three entry dialogs for an order: one for an item line, one for a payment and one for the
 * invoice number. Each class builds a form, hands it to a CustomDialog and then makes itself a
 * hidden child of that dialog, so showOver() acts on the dialog and not on the panel. The line and
 * payment dialogs keep their state in a draft that the fields write into as the user types, and
 * the draft decides whether the input can be accepted. On success the dialog closes first and the
 * result then goes to the done callback, if there is one. Rejected input keeps the dialog open
 * with a message.
 */
#include "screens/orders_screen/panels/order_dialogs.h"
#include "common/widgets/plain_texts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/time/jalali_tools.h"
#include "common/time/time.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_button.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/item_suggestion_text_field.h"
#include "constants/global_task.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/price_formatter.h"
#include "common/widgets/kit_style.h"
#include "common/widgets/number_field.h"
#include "common/widgets/text_limit.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/items_screen/services/item_tools.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include "services/yurn_boxes.h"
#include "services/amount_bounds.h"

namespace {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:#616161"));
    return l;
}

// The red line for a rejected save. It starts hidden, and whether it is hidden doubles as the
// record of whether an error is being shown.
QLabel *makeMessageLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("color:#E53935"));
    l->hide();
    return l;
}

// A number field from 0 up to max that moves in steps of 1; isDouble tells whether fractions are
// accepted.
CounterTextfield *counter(const QString &label, bool isDouble, double max, QWidget *parent)
{
    CounterTextfield::Options o;
    o.isDouble = isDouble;
    o.label = label;
    o.minValue = 0;
    o.maxValue = max;
    o.step = 1;
    return new CounterTextfield(o, parent);
}

} // namespace

// ---------------------------------------------------------------- line dialog

ItemToBillPanel::ItemToBillPanel(const std::optional<Item> &oldItem, std::function<void(const Item &)> done,
                                 QWidget *parent)
    : QWidget(parent), m_draft(oldItem, AppProviders::user().preDiscount), m_done(std::move(done))
{
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);

    // The name: typing offers the menu items that contain the text; "انتخاب" opens the menu list.
    m_pickFromList = new QToolButton(form);
    m_pickFromList->setObjectName(QStringLiteral("lineItemList"));
    m_pickFromList->setText(QStringLiteral("انتخاب"));
    m_pickFromList->setToolTip(QStringLiteral("انتخاب از لیست آیتم‌ها"));
    m_pickFromList->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_pickFromList->setFocusPolicy(Qt::StrongFocus);
    m_pickFromList->setStyleSheet(QStringLiteral("QToolButton{border:1px solid #ED921B;border-radius:8px;padding:4px 10px}"
                                                 "QToolButton:focus{background:#FFF3E0}"));
    connect(m_pickFromList, &QToolButton::clicked, this, &ItemToBillPanel::openItemList);
    m_name = new ItemSuggestionTextField(
        [this](const std::shared_ptr<Item> &item) {
            // A null item is ignored, and the typed name stays as it is.
            if (item)
                pickItem(*item);
        },
        35, 10, m_pickFromList, form);
    m_name->setObjectName(QStringLiteral("lineName"));
    // These three lines replace the field's own width limits, so the name fills the form and can
    // also shrink with a narrow dialog.
    m_name->setMinimumWidth(0);
    m_name->setMaximumWidth(QWIDGETSIZE_MAX);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(m_name);

    col->addWidget(fieldLabel(QStringLiteral("قیمت فروش"), form));
    // Prices start at 0, unlike the payment amount further down, and the number of decimals
    // follows the current currency.
    m_price = new NumberField(NumberRules::decimal(0, 1e15, PriceFormatter::fractionDigitsFor(utils::currentCurrency())),
                              form);
    m_price->setObjectName(QStringLiteral("linePrice"));
    m_price->setMaxLength(35);
    m_price->setPlaceholderText(QStringLiteral(" ضروری !"));
    col->addWidget(m_price);
    auto *chips = new QWidget(form);
    m_chips = new FlowLayout(6, 6, chips); // the price levels wrap in a narrow window
    m_chips->setContentsMargins(0, 0, 0, 0);
    col->addWidget(chips);

    auto *qtyRow = new QHBoxLayout;
    m_quantity = counter(QStringLiteral("مقدار"), true, LineDraft::maxQuantity, form);
    m_unit = new QComboBox(form);
    m_unit->addItems(LineDraft::units());
    qtyRow->addWidget(m_quantity, 1);
    qtyRow->addWidget(m_unit);
    col->addLayout(qtyRow);
    auto *pctRow = new QHBoxLayout;
    m_tax = counter(QStringLiteral("مالیات %"), true, 100, form);
    m_discount = counter(QStringLiteral("تخفیف %"), true, 100, form);
    // The two counters share a narrow dialog's width rather than pushing it wider.
    for (CounterTextfield *pair : {m_tax, m_discount}) {
        pair->setMinimumWidth(120);
        pair->setMaximumWidth(200);
        pctRow->addWidget(pair);
    }
    col->addLayout(pctRow);

    m_description = new QPlainTextEdit(form);
    m_description->setPlaceholderText(QStringLiteral("توضیحات آیتم"));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(80);
    TextLimit::attach(m_description, LineDraft::maxDescription);
    const auto chosen = m_draft.chosen();
    // Remembers which menu item the bar and the chips were built for, so that followChosen() can
    // tell a real change from mere typing. An empty id means that no menu item is chosen.
    m_chosenId = chosen ? chosen->itemId : QString();
    m_bar = new DescriptionBar([this] { return m_description->toPlainText(); }, m_chosenId, false,
                               [this](const QString &v) {
                                   // An empty value from the bar is dropped, so it cannot wipe a
                                   // description already typed.
                                   if (!v.isEmpty())
                                       m_description->setPlainText(v);
                               },
                               form);
    col->addWidget(m_bar);
    col->addWidget(m_description);

    auto *totalBox = new QFrame(form);
    totalBox->setStyleSheet(QStringLiteral("QFrame{background:#FFF3E0;border-radius:8px}"));
    auto *totalRow = new QHBoxLayout(totalBox);
    totalRow->addWidget(new QLabel(QStringLiteral("جمع نهایی آیتم"), totalBox));
    totalRow->addStretch();
    m_total = new QLabel(totalBox);
    totalRow->addWidget(m_total);
    col->addWidget(totalBox);
    m_message = makeMessageLabel(form);
    col->addWidget(m_message);
    auto *save = new CustomButton(oldItem ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("افزودن به فاکتور"),
                                  [this] { saveItem(); });
    col->addWidget(save);

    m_dialog = new CustomDialog(oldItem ? QStringLiteral("ویرایش آیتم") : QStringLiteral("افزودن آیتم به فاکتور"), form,
                                {}, parent);
    setParent(m_dialog);
    hide();

    // Filled before the handlers below are connected, so the first fill changes nothing in the
    // draft. Later fills, through pickItem(), do run with the handlers live.
    fillFromDraft();
    // A true result from rename() means the draft's price text has to be shown again. Setting it
    // fires the price handler, which also refreshes the total. The chips and the message are then
    // brought in line with the new name.
    connect(m_name->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &t) {
        if (m_draft.rename(t))
            m_price->setText(m_draft.priceText);
        followChosen();
        recheck();
    });
    connect(m_price, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_draft.priceText = t;
        refreshTotal();
    });
    connect(m_quantity->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &t) {
        m_draft.quantityText = t;
        refreshTotal();
    });
    connect(m_tax->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &t) {
        m_draft.taxText = t;
        refreshTotal();
    });
    connect(m_discount->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &t) {
        m_draft.discountText = t;
        refreshTotal();
    });
    connect(m_unit, &QComboBox::currentTextChanged, this, [this](const QString &t) { m_draft.unit = t; });
    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this] { m_draft.description = m_description->toPlainText(); });
    // Enter in the price field does the same as the save button.
    connect(m_price, &QLineEdit::returnPressed, this, &ItemToBillPanel::saveItem);
}

QLineEdit *ItemToBillPanel::nameField() const { return m_name->lineEdit(); }

// Takes over an item from the suggestions or from the menu list. The draft changes first, and the
// fields are then filled again from it.
void ItemToBillPanel::pickItem(const Item &item)
{
    m_draft.pick(item);
    fillFromDraft();
}

// Runs on each change of the name. While the chosen item stays the same it returns early, so the
// chips are not deleted and built again at every keystroke. When the id changes, including to
// empty, the description bar and the chips move to the new item.
void ItemToBillPanel::followChosen()
{
    const auto chosen = m_draft.chosen();
    const QString id = chosen ? chosen->itemId : QString();
    if (id == m_chosenId)
        return;
    m_chosenId = id;
    m_bar->setGroupId(id);
    refreshChips();
}

void ItemToBillPanel::openItemList()
{
    Navigator *nav = GlobalTask::navigator();
    if (!nav)
        return;
    // The dialog steps aside while the list is open and comes back with the choice.
    QPointer<ItemToBillPanel> self(this);
    // The result arrives later, when the panel or the dialog may be gone, so the callback holds
    // guarded pointers that turn null instead of capturing this.
    QPointer<CustomDialog> dialog(m_dialog);
    m_dialog->hide();
    nav->pushNamed(QStringLiteral("/items-screen"), QStringLiteral("itemToBill"),
                   [self, dialog](const std::optional<QVariant> &result) {
                       if (dialog)
                           dialog->open();
                       // Coming back without a choice, or with something that is not an Item,
                       // leaves the line as it was; only the focus moves to the price.
                       if (self && result && result->canConvert<Item>())
                           self->pickItem(result->value<Item>());
                       if (self)
                           self->m_price->setFocus();
                   });
}

// Shows the whole draft in the fields. Setting the name can run rename(), which may change the
// price in m_draft before the price field is filled. The values are therefore read from the copy,
// and the draft is put back from it once the fields are set.
void ItemToBillPanel::fillFromDraft()
{
    const LineDraft d = m_draft; // the setters below write back into the draft
    m_name->setText(d.name);
    m_price->setText(d.priceText);
    m_quantity->setText(d.quantityText);
    m_tax->setText(d.taxText);
    m_discount->setText(d.discountText);
    m_unit->setCurrentText(d.unit);
    m_description->setPlainText(d.description);
    m_draft = d;
    refreshChips();
    const auto chosen = m_draft.chosen();
    // Set here without followChosen()'s early return, because the handlers may already have moved
    // the id while the name was being set, or may not be connected yet.
    m_chosenId = chosen ? chosen->itemId : QString();
    m_bar->setGroupId(m_chosenId);
    refreshTotal();
}

// Builds one button for each price the draft offers. takeAt() only takes the entry out of the
// layout, so the button and its layout item are deleted separately.
void ItemToBillPanel::refreshChips()
{
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &option : m_draft.priceOptions()) {
        // The level's name as the menu calls it (renamed levels included).
        auto *chip = new QPushButton(PlainTexts::buttonText(ItemTools::getSaleFieldLabel(option.level)) + QStringLiteral(": ") +
                                     OrderTools::money(option.price));
        chip->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #ED921B;border-radius:10px;padding:2px 8px}"));
        // The option is captured by value because the loop variable is gone by the time of the
        // click. The handler must not lead to refreshChips(), which would delete the button during
        // its own click; setting the price reaches only refreshTotal().
        connect(chip, &QPushButton::clicked, this, [this, option] {
            m_draft.choosePrice(option);
            m_price->setText(m_draft.priceText);
        });
        m_chips->addWidget(chip);
    }
}

// Keeps a message already on screen up to date while the user corrects the line. It never brings
// one up by itself, so no error appears before the first attempt to save. save() is called only
// for its verdict here, and the item it returns is dropped.
void ItemToBillPanel::recheck()
{
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the whole dialog is out of sight, as during openItemList().
    if (!m_message || m_message->isHidden())
        return;
    const auto result = m_draft.save();
    if (const QString *message = std::get_if<QString>(&result))
        m_message->setText(*message);
    else
        m_message->hide();
}

void ItemToBillPanel::refreshTotal()
{
    recheck();
    const double total = m_draft.total();
    m_total->setText(OrderTools::amount(total));
    // A total below zero is shown in red; zero and above use the accent colour.
    m_total->setStyleSheet(QStringLiteral("font-weight:bold;color:%1").arg(total < 0 ? QStringLiteral("#E53935")
                                                                                  : KitStyle::accent().name()));
}

void ItemToBillPanel::saveItem()
{
    // The draft returns either the finished item or the message to show, and the type held in the
    // variant decides which way this goes.
    const auto result = m_draft.save();
    if (const QString *message = std::get_if<QString>(&result)) {
        m_message->setText(*message);
        m_message->show();
        // Focus goes to the field that most likely needs work: the price when it is blank, where
        // spaces alone count as blank, and the name for all other rejections.
        if (m_draft.priceText.trimmed().isEmpty())
            m_price->setFocus();
        else
            m_name->lineEdit()->setFocus();
        return;
    }
    // The line is copied out of the result before the dialog closes, and the callback gets that
    // copy afterwards.
    const Item line = std::get<Item>(result);
    m_dialog->closeWith(QVariant(true));
    if (m_done)
        m_done(line);
}

void ItemToBillPanel::showOver()
{
    m_dialog->showOver();
    m_name->lineEdit()->setFocus();
}

// ---------------------------------------------------------------- payment dialog

PaymentToBill::PaymentToBill(double amount, const std::optional<Payment> &oldPayment,
                             std::function<void(const Payment &)> done, QWidget *parent)
    : QWidget(parent), m_draft(amount, oldPayment), m_done(std::move(done))
{
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);
    auto *methods = new QHBoxLayout;
    for (const QString &label : PaymentDraft::methodLabels()) {
        auto *b = new QPushButton(label, form);
        b->setCheckable(true);
        b->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #BDBDBD;border-radius:8px;padding:4px 8px}"
                                        "QPushButton:checked{background:#ED921B;color:white;border-color:#ED921B}"
                                        "QPushButton:focus{border-color:#ED921B}"));
        // A checkable button flips its own state on a click, so clicking the method already chosen
        // would switch it off. refresh() sets every button from the draft again, which keeps the
        // chosen one pressed.
        connect(b, &QPushButton::clicked, this, [this, label] {
            m_draft.methodLabel = label;
            refresh();
        });
        m_methods << b;
        methods->addWidget(b);
    }
    col->addLayout(methods);
    col->addWidget(fieldLabel(QStringLiteral("میزان پرداخت"), form));
    // Amounts are not bounded: an overpaid order offers a negative one.
    m_amount = new NumberField(NumberRules::decimal(-1e15, 1e15, PriceFormatter::fractionDigitsFor(utils::currentCurrency())),
                               form);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    // Set before textChanged is connected, so showing the offered amount does not write to the
    // draft.
    m_amount->setText(m_draft.amountText);
    m_amount->setMaxLength(20);
    m_amount->setPlaceholderText(QStringLiteral(" ضروری !"));
    col->addWidget(m_amount);
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_draft.amountText = t;
        // " ضروری !" goes once there is an amount.
        if (m_message && !m_message->isHidden() && m_draft.build())
            m_message->hide();
    });
    connect(m_amount, &QLineEdit::returnPressed, this, &PaymentToBill::addButtonFunction);

    m_cheque = new QWidget(form);
    auto *cheque = new QVBoxLayout(m_cheque);
    cheque->setContentsMargins(0, 0, 0, 0);
    // window() is looked up at the click, when the panel is already a child of the dialog. If no
    // date comes back, the draft keeps the old one.
    m_chequeDate = new TitleButton(QStringLiteral("تاریخ چک:"), QString(), [this] {
        TimeTools::chooseDate(this->window(), m_draft.chequeDate, [this](const std::optional<QDateTime> &d) {
            if (d) {
                m_draft.chequeDate = d;
                refresh();
            }
        });
    }, 200, m_cheque);
    cheque->addWidget(m_chequeDate);
    // Makes one cheque field bound to a member of the draft through a member pointer, so the same
    // code serves the owner, the serial and the phone. The inner handler captures that pointer by
    // value because it outlives this call. The digits flag is only a hint to on-screen keyboards,
    // and the text is stored as typed.
    auto addLine = [&](const QString &label, QString PaymentDraft::*field, bool digits) {
        auto *edit = new QLineEdit(m_draft.*field, m_cheque);
        edit->setPlaceholderText(label);
        edit->setMaxLength(35);
        TextLimit::attach(edit);
        if (digits)
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &t) { m_draft.*field = t; });
        cheque->addWidget(edit);
    };
    addLine(QStringLiteral("نام صاحب چک"), &PaymentDraft::ownerName, false);
    addLine(QStringLiteral("شماره سریال"), &PaymentDraft::chequeSerial, true);
    addLine(QStringLiteral("شماره تلفن"), &PaymentDraft::ownerPhone, true);
    col->addWidget(m_cheque);

    DescriptionField::Options d;
    d.label = QStringLiteral("توضیحات پرداخت");
    d.groupId = QStringLiteral("payment");
    d.isPrivate = true;
    auto *description = new DescriptionField(m_draft.description, d, form);
    connect(description, &DescriptionField::textChanged, this, [this](const QString &t) { m_draft.description = t; });
    col->addWidget(description);
    m_delivery = new TitleButton(QStringLiteral("تاریخ تحویل:"), QString(), [this] {
        TimeTools::chooseDate(this->window(), m_draft.deliveryDate, [this](const std::optional<QDateTime> &d) {
            if (d) {
                m_draft.deliveryDate = *d;
                refresh();
            }
        });
    }, 200, form);
    col->addWidget(m_delivery);
    m_message = makeMessageLabel(form);
    col->addWidget(m_message);
    // A new payment is added to the invoice; an edited one is saved over the old one.
    col->addWidget(new CustomButton(oldPayment ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("افزودن به فاکتور"),
                                    [this] { addButtonFunction(); }));

    m_dialog = new CustomDialog(oldPayment ? QStringLiteral("ویرایش پرداخت") : QStringLiteral("پرداخت جدید"), form, {},
                                parent);
    setParent(m_dialog);
    hide();
    refresh();
}

// Brings the buttons, the cheque block and both dates in line with the draft; it has to be called
// after the method or a date changes. Hiding the cheque block does not clear its fields, so
// switching to another method and back finds them as they were typed.
void PaymentToBill::refresh()
{
    for (QPushButton *b : m_methods)
        b->setChecked(b->text() == m_draft.methodLabel);
    // The block is shown only for a cheque. A cheque without a date reads "نامشخص", whereas the
    // delivery date below always has a value to format.
    m_cheque->setVisible(m_draft.isCheque());
    m_chequeDate->setValue(m_draft.chequeDate ? JalaliTools::formatDigits(m_draft.chequeDate->date())
                                              : QStringLiteral("نامشخص"));
    m_delivery->setValue(JalaliTools::formatDigits(m_draft.deliveryDate.date()));
}

// Runs from the button and from Enter in the amount field. When the draft cannot build a payment,
// the dialog stays open with the message and the focus returns to the amount.
void PaymentToBill::addButtonFunction()
{
    const auto payment = m_draft.build();
    if (!payment) {
        m_message->setText(QStringLiteral(" ضروری !"));
        m_message->show();
        m_amount->setFocus();
        return;
    }
    m_dialog->closeWith(QVariant(true));
    if (m_done)
        m_done(*payment);
}

void PaymentToBill::showOver()
{
    m_dialog->showOver();
    m_amount->setFocus();
    // Selects the offered amount, so typing replaces it instead of adding digits to it.
    m_amount->selectAll();
}

// ---------------------------------------------------------------- number dialog

DialogTextField::DialogTextField(const QString &initialText, std::function<void(double)> done, QWidget *parent)
    : QWidget(parent), m_done(std::move(done))
{
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);
    // Whole numbers only, from 0 up to AmountBounds::maxNumber. An order without a number yet
    // starts at 1.
    m_field = counter(QStringLiteral("شماره فاکتور"), false, AmountBounds::maxNumber, form);
    m_field->setText(initialText.isEmpty() ? QStringLiteral("1") : initialText);
    col->addWidget(m_field);
    col->addWidget(new CustomButton(QStringLiteral("ذخیره"), [this] { save(); }));
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, this, &DialogTextField::save);
    m_dialog = new CustomDialog(QStringLiteral("شماره فاکتور"), form, {}, parent);
    setParent(m_dialog);
    hide();
}

// Reads the number before the dialog closes, passing 0 as the fallback for the conversion. The
// value goes out twice: as the dialog's result and to the callback. There is no message here, so
// saving always closes the dialog.
void DialogTextField::save()
{
    const double value = utils::stringToDoubleOr(m_field->text(), 0);
    m_dialog->closeWith(QVariant(value));
    if (m_done)
        m_done(value);
}

void DialogTextField::showOver()
{
    m_dialog->showOver();
    m_field->lineEdit()->setFocus();
    m_field->lineEdit()->selectAll();
}
