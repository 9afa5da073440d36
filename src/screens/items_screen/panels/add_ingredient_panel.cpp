/*
 * Lets the user pick a raw ware and an amount, and hands the pair over as one new RawWare. Both
 * ways of picking, the name suggestions and the list screen, end in choose(), which fills
 * m_chosen; the unit beside the amount and the result of ingredient() depend on that field. The
 * static open() wraps the panel in a dialog, where the button and Enter run the same submit step.
 */
#include "screens/items_screen/panels/add_ingredient_panel.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/item_suggestion_text_field.h"
#include "common/widgets/kit_style.h"
#include "constants/global_task.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "screens/raw_ware_screen/services/ware_tools.h"

AddIngredientPanel::AddIngredientPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addIngredientPanel"));
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(12);

    // Built before the name field, which takes this button as a constructor argument.
    m_list = new QToolButton;
    m_list->setObjectName(QStringLiteral("ingredientList"));
    m_list->setText(QStringLiteral("انتخاب"));
    m_list->setToolTip(QStringLiteral("انتخاب از لیست کالاها"));
    m_list->setIcon(KitStyle::icon(QStringLiteral("list"), KitStyle::accent(), 18));
    m_list->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_list->setFocusPolicy(Qt::StrongFocus);
    connect(m_list, &QToolButton::clicked, this, &AddIngredientPanel::openList);

    m_name = new WareSuggestionTextField(
        QStringLiteral("نام کالا خام"),
        [this](const std::shared_ptr<RawWare> &w) {
            if (w)
                choose(*w);
        },
        std::nullopt, 10, m_list);
    m_name->setObjectName(QStringLiteral("ingredientName"));
    // textEdited is sent for the user's typing, not for text set by code. Once the text differs
    // from the chosen name by a single character, the choice and its unit are dropped, so a ware
    // can't be added under a name that no longer matches it.
    connect(m_name->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_chosen && text != m_chosen->wareName) {
            m_chosen.reset();
            refreshUnit();
        }
    });
    column->addWidget(m_name);

    CounterTextfieldOptions o;
    o.isDouble = true;
    o.label = QStringLiteral("مقدار مورد استفاده");
    // The same limits are applied again in ingredient(); change both together.
    o.minValue = 0;
    o.maxValue = 1000000;
    m_amount = new CounterTextfield(o);
    m_amount->setObjectName(QStringLiteral("ingredientAmount"));
    m_amount->setText(utils::showCount(0));
    // Enter in the amount adds the ingredient, as the dialog's button does.
    connect(m_amount->lineEdit(), &QLineEdit::returnPressed, this, &AddIngredientPanel::submitted);
    column->addWidget(m_amount, 0, Qt::AlignRight);
}

void AddIngredientPanel::choose(const RawWare &ware)
{
    // Stored before the name is written and the unit refreshed, as both the typing check and
    // refreshUnit() read m_chosen.
    m_chosen = ware;
    m_name->setText(ware.wareName);
    refreshUnit();
    // The amount is what is typed next.
    m_amount->lineEdit()->setFocus();
    m_amount->lineEdit()->selectAll();
}

void AddIngredientPanel::refreshUnit()
{
    // The amount is in the ware's own unit, shown beside it.
    m_amount->setSuffixText(m_chosen ? m_chosen->unit : QString());
    m_amount->setToolTip(m_chosen ? m_chosen->unit : QString());
}

// Works on a copy, so the chosen ware keeps its own demand. The name field is emptied only on
// success; after the warning the typed text stays for the user to correct.
std::optional<RawWare> AddIngredientPanel::ingredient()
{
    if (!m_chosen) {
        UserMessages::showSnack(this, QStringLiteral("مقادیر داده شده ناقص است"), SnackType::warning);
        return std::nullopt;
    }
    RawWare copy = WareTools::copyToNewWare(*m_chosen);
    // Text that gives no number counts as 0, and the result is held within the field's limits:
    // 2500000 becomes 1000000, and -3 becomes 0. An amount of 0 is accepted.
    copy.demand = std::clamp(utils::stringToDoubleOr(m_amount->text(), 0), 0.0, 1000000.0);
    m_name->setText(QString());
    return copy;
}

void AddIngredientPanel::openList()
{
    // Checked before the dialog is hidden, since without a navigator nothing would bring it back.
    Navigator *nav = GlobalTask::navigator();
    if (!nav)
        return;
    // The answer comes after this method has returned, when the panel or its window may be gone,
    // so the callback holds both through QPointers.
    QPointer<AddIngredientPanel> self(this);
    QWidget *dialog = window();
    if (dialog)
        dialog->hide();
    nav->pushNamed(QStringLiteral("/ware-list-screen"), QStringLiteral("/add-ingredient-panel"),
                   [self, dialog = QPointer<QWidget>(dialog)](const std::optional<QVariant> &result) {
                       // The dialog is shown again whatever the result, also when the list was
                       // left without a pick; only a RawWare result changes the choice.
                       if (dialog)
                           dialog->show();
                       if (self && result && result->canConvert<RawWare>())
                           self->choose(result->value<RawWare>());
                   });
}

CustomDialog *AddIngredientPanel::open(QWidget *parent, std::function<void(const RawWare &)> added)
{
    auto *panel = new AddIngredientPanel;
    auto *add = new ActionButton({}, {.label = QStringLiteral("افزودن"), .icon = QStringLiteral("add"), .height = 36});
    add->setObjectName(QStringLiteral("ingredientAdd"));
    CustomDialogOptions o;
    o.actions = {add};
    auto *dialog = new CustomDialog(QStringLiteral("افزودن ماده تشکیل‌دهنده جدید"), panel, o,
                                    parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("ingredientDialog"));
    // With no ware chosen, ingredient() returns none and the dialog stays open for another try.
    auto submit = [dialog, panel] {
        if (auto ingredient = panel->ingredient())
            dialog->closeWith(QVariant::fromValue(*ingredient));
    };
    add->setOnPress(submit);
    QObject::connect(panel, &AddIngredientPanel::submitted, dialog, submit);
    // Each way of closing that emits closedWith frees the dialog here; `added` runs first, and
    // only for a value that holds a RawWare.
    QObject::connect(dialog, &CustomDialog::closedWith, dialog, [dialog, added](const QVariant &value) {
        if (value.isValid() && value.canConvert<RawWare>() && added)
            added(value.value<RawWare>());
        dialog->deleteLater();
    });
    dialog->showOver();
    panel->nameField()->lineEdit()->setFocus();
    return dialog;
}
