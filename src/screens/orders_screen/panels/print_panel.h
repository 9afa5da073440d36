#pragma once

// "نمایش و چاپ سفارش": prints, previews, shares or saves one order: its invoice on
// printer 1 and its kitchen ticket on printer 2, as the invoice print settings say.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "models/order.h"

class CustomDialog;
class InvoicePrintActions;
class PrintRoads;
class QPushButton;

class PrintPanel : public QWidget {
    Q_OBJECT
public:
    using PathChooser = std::function<std::optional<QString>(const QString &title, const QString &suggested)>;

    // `reOrder`: the order was opened for editing (the kitchen ticket is a reprint).
    // `roads` replaces the printers (tests); null uses the system's.
    PrintPanel(std::shared_ptr<Order> order, bool reOrder, QWidget *parent = nullptr, PrintRoads *roads = nullptr);
    ~PrintPanel() override;
    CustomDialog *dialog() const { return m_dialog; }
    const std::shared_ptr<Order> &order() const { return m_order; }
    bool reOrder() const { return m_reOrder; }
    // The seven actions, in the order shown; then "تنظیمات".
    QList<QPushButton *> buttons() const { return m_buttons; }
    QPushButton *settingsButton() const { return m_settings; }
    void showOver();

    // Where "اشتراک‌گذاری / ذخیره" asks for a path (a save dialog unless replaced).
    void setPathChooser(PathChooser chooser) { m_chooser = std::move(chooser); }

    void printInvoice();
    void viewInvoice();
    void shareInvoice();
    QWidget *openImagePage();
    QWidget *openTextPage();
    void printKitchen();
    void viewKitchen();
    QWidget *openSettings();

private:
    void print(bool kitchen);
    std::shared_ptr<Order> m_order;
    bool m_reOrder;
    CustomDialog *m_dialog;
    QList<QPushButton *> m_buttons;
    QPushButton *m_settings = nullptr;
    std::unique_ptr<InvoicePrintActions> m_actions;
    PathChooser m_chooser;
};
