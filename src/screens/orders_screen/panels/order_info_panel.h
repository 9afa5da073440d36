#pragma once

// One stored order's details: the dialog OrderInfoPanel and the side card
// OrderInfoPanelDesktop. Both open the editor for it and delete it (behind the
// "deleteOrder" permission and a confirmation that can give its stock back).

#include <QFrame>

#include <memory>

#include "models/order.h"

class CustomDialog;
class CustomAlert;
class QCheckBox;

class OrderInfoView : public QFrame {
    Q_OBJECT
public:
    enum class Look { dialog, desktop };
    OrderInfoView(std::shared_ptr<Order> order, Look look, QWidget *parent = nullptr);
    const std::shared_ptr<Order> &order() const { return m_order; }

    // "ویرایش / مشاهده کامل".
    void openEditor();
    // "حذف فاکتور": permission, then the confirmation; returns it (none when denied).
    CustomAlert *askDelete();
    // The confirmed delete; false (and the error shown) when it failed.
    bool deleteNow(bool returnStock);

signals:
    // The editor is about to open on the order: a dialog holding the view steps aside.
    void editorOpening();
    void deleted();

private:
    std::shared_ptr<Order> m_order;
};

class OrderInfoPanel : public QWidget {
    Q_OBJECT
public:
    OrderInfoPanel(std::shared_ptr<Order> order, QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    OrderInfoView *view() const { return m_view; }
    void showOver();

private:
    CustomDialog *m_dialog;
    OrderInfoView *m_view;
};

class OrderInfoPanelDesktop : public OrderInfoView {
    Q_OBJECT
public:
    explicit OrderInfoPanelDesktop(std::shared_ptr<Order> order, QWidget *parent = nullptr)
        : OrderInfoView(std::move(order), Look::desktop, parent)
    {
    }
};
