#pragma once

// "/AddPurchaseScreen": picks several raw wares and menu items at once and hands them to
// the bill being edited. The screen keeps its own picked lines and stores nothing.

#include <QList>
#include <QWidget>

#include "models/purchase.h"

class BillItemPicker;
class CustomFloatActionButton;
class QPushButton;

class AddPurchaseScreen : public QWidget {
    Q_OBJECT
public:
    explicit AddPurchaseScreen(const QString &type = QString(), QWidget *parent = nullptr);
    // The route's builder: a map with "type" (and "isReturned", not used here).
    static QWidget *fromArgument(const QVariant &argument);

    bool isCostBill() const { return m_type == QStringLiteral("cost"); }
    const QList<Purchase> &picked() const { return m_picked; }
    BillItemPicker *picker() const { return m_picker; }
    QPushButton *confirmButton() const { return m_confirm; }
    QString confirmText() const;

    // Closes the screen with the picked lines (also when none).
    void confirm();
    // The back action: with picks it asks "آیتم‌های انتخاب‌شده به فاکتور افزوده شود؟".
    bool willPop();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void finish(bool withLines);

    QString m_type;
    QList<Purchase> m_picked;
    BillItemPicker *m_picker;
    QPushButton *m_confirm;
    bool m_closing = false;
};

