#pragma once

// What the walks over the record editors do as a person does: scroll a field into view, and
// add a payment through an editor's "پرداخت جدید" dialog.

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

#include "common/widgets/custom_dialog.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "window_input.h"

namespace editor_input {

// Scrolls the page that holds `w` until w shows, as a person does before clicking it.
inline QWidget *reveal(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
            area->ensureWidgetVisible(w, 8, 8);
    QCoreApplication::processEvents();
    return w;
}

// Adds a payment of 5,000 through the editor's "پرداخت جدید" dialog, with the keys a person uses.
inline void addAPayment(QWidget *editor)
{
    walk::clickText(QStringLiteral("پرداخت جدید"), editor);
    PaymentToBill *payment = nullptr;
    ASSERT_TRUE(walk::waitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            for (auto *p : top->findChildren<PaymentToBill *>())
                if (p->dialog() && p->dialog()->isVisible())
                    payment = p;
        return payment != nullptr;
    }));
    QLineEdit *amount = payment->amountField();
    walk::click(amount);
    walk::key(amount, Qt::Key_A, Qt::ControlModifier);
    walk::typeKeys(amount, QStringLiteral("5000"));
    walk::key(amount, Qt::Key_Return);
    ASSERT_TRUE(walk::waitFor([&] { return !payment->dialog() || !payment->dialog()->isVisible(); }));
}

} // namespace editor_input
