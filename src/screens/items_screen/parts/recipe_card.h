#pragma once

#include <QList>
#include <QWidget>

#include "models/raw_ware.h"

class QLabel;
class QFrame;
class FlowLayout;
class ActionButton;

// The recipe of the item editor: a chip per ingredient (or "ماده اولیه ثبت نشده است"),
// the button that adds one (a ware already listed only raises its amount) and the
// recipe's cost. Every change is reported with the whole list.
class RecipeCard : public QWidget {
    Q_OBJECT
public:
    explicit RecipeCard(QWidget *parent = nullptr);
    void setRecipe(const QList<RawWare> &recipe);
    const QList<RawWare> &recipe() const { return m_recipe; }
    void add(const RawWare &ingredient);
    void removeAt(int index);
    QString costText() const;
    ActionButton *addButton() const { return m_add; }
    // Opens the ingredient dialog.
    void openDialog();

signals:
    void recipeChanged(const QList<RawWare> &recipe);

private:
    void rebuild();
    QList<RawWare> m_recipe;
    ActionButton *m_add;
    QFrame *m_chips;
    FlowLayout *m_flow;
    QLabel *m_empty;
    QLabel *m_cost;
};
