#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "models/raw_ware.h"

class CounterTextfield;
class CustomDialog;
class WareSuggestionTextField;
class QToolButton;

// The body of the ingredient dialog: a raw ware chosen from the name suggestions or the
// raw-ware list, and the amount one unit of the item uses. The name alone chooses
// nothing, and typing over a chosen ware's name drops the choice.
class AddIngredientPanel : public QWidget {
    Q_OBJECT
public:
    explicit AddIngredientPanel(QWidget *parent = nullptr);

    WareSuggestionTextField *nameField() const { return m_name; }
    CounterTextfield *amountField() const { return m_amount; }
    QToolButton *listButton() const { return m_list; }
    const std::optional<RawWare> &chosen() const { return m_chosen; }
    void choose(const RawWare &ware);
    // The new ingredient: a copy of the chosen ware with the amount; none (and the
    // warning shown) while no ware is chosen.
    std::optional<RawWare> ingredient();
    // Opens the raw-ware list as a picker.
    void openList();

    // Opens the dialog over `parent`; `added` gets the new ingredient.
    static CustomDialog *open(QWidget *parent, std::function<void(const RawWare &)> added);

signals:
    // Enter was pressed in the amount field.
    void submitted();

private:
    void refreshUnit();
    WareSuggestionTextField *m_name;
    CounterTextfield *m_amount;
    QToolButton *m_list;
    std::optional<RawWare> m_chosen;
};
