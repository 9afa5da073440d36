/*
 * Builds the dialogs and the side panel for a single expense or income: adding or editing it,
 * showing its details, and deleting it after a question. The add and edit form works on a draft,
 * from which save() builds the record to store. Both details views keep their own copy of the
 * record and hand it to the same edit form and to ExpenseDeletion::run, which deletes by payment
 * id. The form and the details dialog become children of the dialog they create, so it owns them,
 * and their showOver() shows that dialog, not the widget itself.
 */
#include "screens/other_expenses_screen/panels/expense_panels.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "common/widgets/number_field.h"
#include "common/widgets/price_formatter.h"

#include "common/time/jalali_tools.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_toggle_button.h"
#include "common/widgets/kit_style.h"
#include "models/bill.h"
#include "constants/error_handler.h"
#include "constants/error_reasons.h"
#include "constants/translators.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"

#include <cmath>

namespace {

QString dateTime(const DateTime &d)
{
    return JalaliTools::formatDateTime(DateTimes::toQDateTime(d));
}

// Both details views take their rows from here, so a row added to expenseInfoRows() appears in
// each of them. Long values wrap and can be selected with the mouse for copying.
QWidget *infoRows(const Payment &expense, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    for (const auto &[label, value] : expenseInfoRows(expense)) {
        auto *row = new QHBoxLayout;
        auto *l = new QLabel(label, box);
        l->setStyleSheet(QStringLiteral("color:#757575"));
        auto *v = new QLabel(value, box);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->setStyleSheet(QStringLiteral("font-weight:bold"));
        v->setWordWrap(true);
        row->addWidget(l);
        row->addWidget(v, 1);
        col->addLayout(row);
    }
    return box;
}

QPushButton *button(const QString &text, const QString &icon, const QColor &colour, QWidget *parent)
{
    auto *b = new QPushButton(KitStyle::icon(icon, Qt::white, 16), text, parent);
    b->setMinimumHeight(34);
    // name() gives the colour as #RRGGBB, so an alpha value in `colour` would be lost.
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:8px;padding:4px 14px}"
                                    "QPushButton:focus{border:2px solid #1A237E}")
                         .arg(colour.name()));
    return b;
}

} // namespace

// The amount is shown without its sign, since the first row already tells the kind. A missing
// description gives an empty value, not a missing row, so the row count stays the same.
QList<std::pair<QString, QString>> expenseInfoRows(const Payment &e)
{
    const bool income = e.isSalePayment();
    return {
        {QStringLiteral("نوع تراکنش:"), income ? QStringLiteral("درآمد (فروش)") : QStringLiteral("هزینه (خرید)")},
        {QStringLiteral("مبلغ:"), utils::addSeparator(std::abs(e.amount))},
        {QStringLiteral("عنوان:"), utils::toPersianDigits(e.description.value_or(QString()))},
        {QStringLiteral("تاریخ ثبت:"), dateTime(e.deliveryDate)},
    };
}

// ---------------------------------------------------------------- add / edit

AddExpensePanel::AddExpensePanel(const std::optional<Payment> &oldExpense, QWidget *parent)
    : QWidget(parent), m_draft(oldExpense)
{
    // The visible content is this separate widget, which goes into the dialog; the panel itself
    // only holds the draft and handles the signals.
    auto *form = new QWidget;
    auto *col = new QVBoxLayout(form);
    const QStringList types = BillType::namesList();
    QStringList labels;
    for (const QString &t : types)
        labels << translators::billTypeTranslate(this, t);
    // `labels` and `types` run in the same order, so the switch's index leads back to a type. A
    // draft type that is not in the list gives index -1, and value() then falls back to the first
    // label. labels.first() is evaluated in either case, so the list of types must not be empty.
    m_toggle = new CustomToggleButton(labels, labels.value(types.indexOf(m_draft.type), labels.first()),
                                      [this, types](int i) { setType(types.value(i)); }, {}, form);
    m_toggle->setObjectName(QStringLiteral("expenseType"));
    col->addWidget(m_toggle);
    auto *amountLabel = new QLabel(QStringLiteral("مبلغ"), form);
    amountLabel->setStyleSheet(QStringLiteral("color:#616161"));
    col->addWidget(amountLabel);
    m_amount = new NumberField(NumberRules::decimal(0, 1e15, PriceFormatter::fractionDigitsFor(utils::currentCurrency())), form);
    m_amount->setObjectName(QStringLiteral("expenseAmount"));
    m_amount->setMaxLength(20);
    m_amount->setMinimumHeight(34);
    // The text is set before textChanged is connected, so filling in the old amount does not run
    // the handler, which needs m_amountError to exist.
    m_amount->setText(m_draft.amountText);
    // Qt swaps left and right alignment in a right-to-left layout; AlignAbsolute keeps the figure
    // at the real right edge.
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    connect(m_amount, &QLineEdit::returnPressed, this, &AddExpensePanel::save);
    col->addWidget(m_amount);
    m_amountError = new QLabel(QStringLiteral("مبلغ ضروری !"), form);
    m_amountError->setObjectName(QStringLiteral("expenseAmountError"));
    m_amountError->setStyleSheet(QStringLiteral("color:#E53935"));
    m_amountError->hide();
    col->addWidget(m_amountError);
    // The refusal goes as soon as the amount reads as one: it never stands beside a valid
    // figure until the next press.
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString &text) {
        // isHidden() reflects the label's own hide() and show(), not whether its window is on
        // screen.
        if (m_amountError->isHidden())
            return;
        // The typed text is tried on a copy, so m_draft stays as it was until save() reads the
        // fields.
        ExpenseDraft typed = m_draft;
        typed.amountText = text;
        if (typed.build())
            m_amountError->hide();
    });
    DescriptionField::Options d;
    d.label = QStringLiteral("عنوان و توضیحات");
    d.groupId = QStringLiteral("expense");
    d.isPrivate = true;
    d.isOpen = true;
    d.lines = 5;
    m_description = new DescriptionField(m_draft.descriptionText, d, form);
    // Persian text, and figures inside it, start at the right edge.
    m_description->editor()->setLayoutDirection(Qt::RightToLeft);
    // defaultTextOption() gives a copy, so the changes take effect only once it is set back on the
    // document.
    QTextOption right = m_description->editor()->document()->defaultTextOption();
    right.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    right.setTextDirection(Qt::RightToLeft);
    m_description->editor()->document()->setDefaultTextOption(right);
    col->addWidget(m_description);
    m_message = new QLabel(form);
    m_message->setObjectName(QStringLiteral("expenseMessage"));
    m_message->setStyleSheet(QStringLiteral("color:#E53935"));
    m_message->setWordWrap(true);
    m_message->hide();
    col->addWidget(m_message);
    // The button gets its text, icon and colour from restyle(), since they depend on the draft.
    m_save = new QPushButton(form);
    m_save->setObjectName(QStringLiteral("saveExpense"));
    m_save->setMinimumHeight(38);
    connect(m_save, &QPushButton::clicked, this, &AddExpensePanel::save);
    col->addWidget(m_save);
    m_dialog = new CustomDialog(dialogTitle(), form, {}, parent);
    // As a child of the dialog the panel is destroyed with it. It is hidden because it has no
    // content of its own to show.
    setParent(m_dialog);
    hide();
    // This must come after the switch, the save button and the dialog are made, because restyle()
    // writes to all three.
    restyle();
}

QString AddExpensePanel::dialogTitle() const
{
    if (m_draft.isEditing())
        return QStringLiteral("ویرایش تراکنش");
    return m_draft.type == QStringLiteral("sale") ? QStringLiteral("افزودن درآمد") : QStringLiteral("افزودن هزینه");
}

// Anything other than "sale" becomes "cost", including the empty string that types.value(i) gives
// for an index outside the list.
void AddExpensePanel::setType(const QString &type)
{
    m_draft.type = type == QStringLiteral("sale") ? QStringLiteral("sale") : QStringLiteral("cost");
    restyle();
}

void AddExpensePanel::restyle()
{
    const bool sale = m_draft.type == QStringLiteral("sale");
    // The title is set again on each change of type because a new entry's title names its kind; an
    // edit keeps one title for both.
    if (m_dialog)
        m_dialog->setTitle(dialogTitle());
    // The switch shows the type the entry will be saved as.
    m_toggle->setSelected(translators::billTypeTranslate(this, m_draft.type));
    m_save->setText(m_draft.isEditing() ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("افزودن به لیست"));
    m_save->setIcon(KitStyle::icon(m_draft.isEditing() ? QStringLiteral("done") : QStringLiteral("add"), Qt::white, 18));
    m_save->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:10px;font-weight:bold}"
                                         "QPushButton:focus{border:2px solid #1A237E}")
                              .arg(sale ? QStringLiteral("#43A047") : QStringLiteral("#E53935")));
}

// Typing does not update the draft, so the fields are read into it first. A draft that does not
// build is refused at the amount field, an unchanged one closes the dialog without a write, and a
// failed write leaves the dialog open with the reason. The last closeWith() is reached only when
// ExpenseTools::save() has returned without throwing.
void AddExpensePanel::save()
{
    m_draft.amountText = m_amount->text();
    m_draft.descriptionText = m_description->text();
    const auto record = m_draft.build();
    if (!record) {
        // A message left from an earlier failed write is hidden, so it does not stand beside the
        // amount's refusal.
        m_message->hide();
        m_amountError->show();
        m_amount->setFocus();
        return;
    }
    if (!m_draft.changes(*record)) {
        // Saved as it was opened: nothing is written.
        m_dialog->closeWith(QVariant(QString()));
        return;
    }
    try {
        ExpenseTools::save(*record);
    } catch (const std::exception &e) {
        // The dialog stays with what was typed; under it, why and what to do (the engine's
        // own text goes to the error list).
        ErrorHandler::errorManger(m_dialog, e, {.showSnackbar = true, .title = QStringLiteral("ذخیره انجام نشد")});
        m_message->setText(ErrorReasons::message(QStringLiteral("ذخیره انجام نشد"), ErrorReasons::of(e)));
        m_message->show();
        return;
    }
    m_dialog->closeWith(QVariant(QString()));
}

// The focus is set once the dialog is shown, so the user can type the amount at once; Enter in
// that field runs save().
void AddExpensePanel::showOver()
{
    m_dialog->showOver();
    m_amount->setFocus();
}

// ---------------------------------------------------------------- deletion

CustomAlert *ExpenseDeletion::run(QWidget *context, const Payment &expense, std::function<void()> deleted)
{
    // The permission is checked before anything is asked, and a refusal gives nullptr, so a caller
    // must check the result before using it.
    if (!UserTools::userPermission(context, QStringLiteral("deleteExpense")))
        return nullptr;
    // The answer comes later, when the context widget may be gone; the QPointer then reads as null
    // instead of dangling.
    QPointer<QWidget> ctx(context);
    // The id is copied because `expense` is a reference that may no longer be valid when the user
    // answers.
    const QString id = expense.paymentId;
    // The callback has to close the alert, but it is passed to the alert's own constructor, before
    // any pointer to it exists. This shared holder is filled in right after construction, and its
    // QPointer does not keep the alert alive.
    auto alertRef = std::make_shared<QPointer<CustomAlert>>();
    auto *alert = new CustomAlert(
        expense.isSalePayment() ? QStringLiteral("آیا از حذف این درآمد مطمئن هستید؟")
                                : QStringLiteral("آیا از حذف این هزینه مطمئن هستید؟"),
        [ctx, id, deleted, alertRef] {
            // The question is closed before the deletion is tried, so it also goes away when the
            // deletion throws; the failure is then reported through the error handler.
            if (*alertRef)
                (*alertRef)->closeWith(QVariant(true));
            try {
                auto box = YurnBoxes::getExpenses();
                // The entry is found by its payment id as UTF-8 text, so expenses must be stored
                // under that key.
                box.deleteKey(id.toStdString());
            } catch (const std::exception &e) {
                ErrorHandler::errorManger(ctx, e, {.showSnackbar = true, .title = QStringLiteral("حذف انجام نشد")});
                // Returning here keeps `deleted` from running after a failed deletion, so the
                // selection and the details stay.
                return;
            }
            // The callback is optional, and calling an empty std::function would throw.
            if (deleted)
                deleted();
        },
        {}, nullptr, context ? context->window() : nullptr);
    *alertRef = alert;
    alert->setObjectName(QStringLiteral("deleteExpenseQuestion"));
    // The alert deletes itself once answered, through the event loop because it is still sending
    // the signal at that moment. The pointer given back must not be used after that.
    QObject::connect(alert, &CustomAlert::answered, alert, &QObject::deleteLater);
    alert->open();
    return alert;
}

// ---------------------------------------------------------------- details

ExpenseInfoPanel::ExpenseInfoPanel(const Payment &expense, QWidget *parent) : QWidget(parent), m_expense(expense)
{
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->addWidget(infoRows(expense, body));
    auto *buttons = new QHBoxLayout;
    auto *del = button(QStringLiteral("حذف"), QStringLiteral("delete"), QColor(0xE5, 0x39, 0x35), body);
    del->setObjectName(QStringLiteral("expenseDelete"));
    auto *edit = button(QStringLiteral("ویرایش"), QStringLiteral("edit"), QColor(0x39, 0x49, 0xAB), body);
    edit->setObjectName(QStringLiteral("expenseEdit"));
    connect(del, &QPushButton::clicked, this, [this] { remove(); });
    // The local button `edit` hides the method of the same name, hence the explicit this->.
    connect(edit, &QPushButton::clicked, this, [this] { this->edit(); });
    buttons->addWidget(del);
    buttons->addWidget(edit);
    col->addLayout(buttons);
    m_dialog = new CustomDialog(expense.isSalePayment() ? QStringLiteral("اطلاعات درآمد") : QStringLiteral("اطلاعات هزینه"),
                                body, {}, parent);
    // The same arrangement as in the add form: the dialog owns this hidden panel and shows `body`.
    setParent(m_dialog);
    hide();
}

CustomAlert *ExpenseInfoPanel::remove()
{
    // The dialog may be closed and destroyed while the question is open, so the callback holds it
    // weakly and closes it only if it is still there.
    QPointer<CustomDialog> dialog(m_dialog);
    return ExpenseDeletion::run(m_dialog, m_expense, [dialog] {
        if (dialog)
            dialog->closeWith(QVariant(true));
    });
}

AddExpensePanel *ExpenseInfoPanel::edit()
{
    auto *panel = new AddExpensePanel(m_expense, m_dialog);
    panel->showOver();
    return panel;
}

void ExpenseInfoPanel::showOver() { m_dialog->showOver(); }

// Unlike ExpenseInfoPanel, this widget is itself what is shown and has no dialog. onDelete lets
// its owner react to a deletion, as the screen does by clearing its selection.
ExpenseInfoPanelDesktop::ExpenseInfoPanelDesktop(const Payment &expense, std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent), m_expense(expense), m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("expenseSidePanel"));
    setMaximumWidth(300);
    auto *col = new QVBoxLayout(this);
    auto *title = new QLabel(expense.isSalePayment() ? QStringLiteral("اطلاعات درآمد") : QStringLiteral("اطلاعات هزینه"), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:13pt"));
    col->addWidget(title);
    col->addWidget(infoRows(expense, this));
    auto *buttons = new QHBoxLayout;
    auto *del = button(QStringLiteral("حذف"), QStringLiteral("delete"), QColor(0xE5, 0x39, 0x35), this);
    del->setObjectName(QStringLiteral("expenseDelete"));
    auto *edit = button(QStringLiteral("ویرایش"), QStringLiteral("edit"), QColor(0x39, 0x49, 0xAB), this);
    edit->setObjectName(QStringLiteral("expenseEdit"));
    connect(del, &QPushButton::clicked, this, [this] { remove(); });
    connect(edit, &QPushButton::clicked, this, [this] { this->edit(); });
    buttons->addWidget(del);
    buttons->addWidget(edit);
    col->addLayout(buttons);
    // The stretch takes up the spare height, keeping the rows and buttons together at the top.
    col->addStretch();
}

CustomAlert *ExpenseInfoPanelDesktop::remove()
{
    // The callback is copied so that the closure does not reach into this panel, which a rebuild
    // of the screen may replace while the question is open.
    auto onDelete = m_onDelete;
    return ExpenseDeletion::run(this, m_expense, [onDelete] {
        if (onDelete)
            onDelete();
    });
}

AddExpensePanel *ExpenseInfoPanelDesktop::edit()
{
    // The form's parent is the window and not this panel: a rebuild of the screen deletes the
    // panel, and a form under it would go too.
    auto *panel = new AddExpensePanel(m_expense, window());
    panel->showOver();
    return panel;
}
