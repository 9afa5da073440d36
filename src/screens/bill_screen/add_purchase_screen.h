#pragma once

// "/AddPurchaseScreen": picks several raw wares and menu items at once and hands them to
// the bill being edited. The screen keeps its own picked lines and stores nothing.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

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
    // The same question where the window is asked to close: true when the screen may go
    // at once; otherwise the question is open and `answered` hears true once the screen
    // closed and false when it stays.
    bool askToLeave(std::function<void(bool left)> answered);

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
    QPointer<QWidget> m_leaveQuestion;
    std::function<void(bool left)> m_leaveAnswer;
};

