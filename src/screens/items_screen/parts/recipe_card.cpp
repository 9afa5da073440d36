#include "screens/items_screen/parts/recipe_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/flow_layout.h"
#include "screens/items_screen/panels/add_ingredient_panel.h"
#include "screens/items_screen/services/record_form.h"
#include "screens/items_screen/widgets/raw_row.h"

RecipeCard::RecipeCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recipeCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_add = new ActionButton([this] { openDialog(); },
                             {.label = QStringLiteral("افزودن ماده جدید"), .icon = QStringLiteral("add"), .height = 32});
    m_add->setObjectName(QStringLiteral("recipeAdd"));
    m_add->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(m_add, 0, Qt::AlignLeft);

    m_chips = new QFrame;
    m_chips->setObjectName(QStringLiteral("recipeChips"));
    m_chips->setStyleSheet(QStringLiteral("#recipeChips{border:1px solid #ED921B;border-radius:10px;}"));
    m_flow = new FlowLayout(10, 10, m_chips);
    m_flow->setContentsMargins(8, 8, 8, 8);
    column->addWidget(m_chips);
    m_empty = new QLabel(QStringLiteral("ماده اولیه ثبت نشده است"));
    m_empty->setObjectName(QStringLiteral("recipeEmpty"));
    m_empty->setStyleSheet(QStringLiteral("color:#9E9E9E;"));
    column->addWidget(m_empty);

    auto *costBox = new QFrame;
    costBox->setObjectName(QStringLiteral("recipeCostBox"));
    costBox->setStyleSheet(QStringLiteral("#recipeCostBox{background:#FFF3E0;border-radius:8px;}"));
    auto *costRow = new QHBoxLayout(costBox);
    costRow->addWidget(new QLabel(QStringLiteral("قیمت تمام شده رسپی:")));
    costRow->addStretch();
    m_cost = new QLabel;
    m_cost->setObjectName(QStringLiteral("recipeCost"));
    QFont bold = m_cost->font();
    bold.setBold(true);
    m_cost->setFont(bold);
    costRow->addWidget(m_cost);
    column->addWidget(costBox);
    rebuild();
}

void RecipeCard::setRecipe(const QList<RawWare> &recipe)
{
    m_recipe = recipe;
    rebuild();
}

void RecipeCard::add(const RawWare &ingredient)
{
    RecipeList::add(m_recipe, ingredient);
    rebuild();
    emit recipeChanged(m_recipe);
}

void RecipeCard::removeAt(int index)
{
    if (index < 0 || index >= m_recipe.size())
        return;
    m_recipe.removeAt(index);
    rebuild();
    emit recipeChanged(m_recipe);
}

QString RecipeCard::costText() const { return RecipeList::costText(m_recipe); }

void RecipeCard::openDialog()
{
    QPointer<RecipeCard> self(this);
    AddIngredientPanel::open(this, [self](const RawWare &ingredient) {
        if (self)
            self->add(ingredient);
    });
}

void RecipeCard::rebuild()
{
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < m_recipe.size(); ++i)
        m_flow->addWidget(new RawRow(m_recipe.at(i), [this, i] { removeAt(i); }));
    m_chips->setVisible(!m_recipe.isEmpty());
    m_empty->setVisible(m_recipe.isEmpty());
    m_cost->setText(costText());
}
