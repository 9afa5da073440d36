/*
 * Puts an optional leading widget and a price field in one row and keeps the field's fraction
 * digits in step with the current currency. The constructor sets up the field, then ties refresh()
 * to the user provider's change signal; text calls pass straight through to the field.
 */
#include "common/widgets/price_text_field.h"

#include "common/widgets/custom_text_field.h"
#include "common/widgets/price_formatter.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

PriceTextField::PriceTextField(const QString &label, QWidget *leading, const QString &icon,
                               std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent), m_label(label)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto *row = new QHBoxLayout;
    if (leading)
        row->addWidget(leading);
    CustomTextField::Options options;
    options.label = label;
    options.prefixIcon = icon;
    options.maxLength = 17;
    options.borderRadius = 10;
    options.textFormat = TextFormatter::price;
    options.decimals = PriceFormatter::fractionDigitsFor(utils::currentCurrency());
    options.onChanged = std::move(onChanged);
    m_field = new CustomTextField(std::move(options), this);
    row->addWidget(m_field, 1);
    column->addLayout(row);
    // Connected only once m_field exists, because refresh() uses it without a check.
    connect(&AppProviders::user(), &UserProvider::changed, this, &PriceTextField::refresh);
    refresh();
}

QString PriceTextField::text() const { return m_field->text(); }
void PriceTextField::setText(const QString &text) { m_field->setText(text); }
QLineEdit *PriceTextField::lineEdit() const { return m_field->lineEdit(); }
// Decimals left unset in the options read as 0, a field for whole amounts.
int PriceTextField::decimals() const { return m_field->options().decimals.value_or(0); }

void PriceTextField::refresh()
{
    // After a change from IRR to a currency other than IRT, this passes 2 instead of 0.
    m_field->setDecimals(PriceFormatter::fractionDigitsFor(utils::currentCurrency()));
    m_field->setLabel(m_label);
}
