#pragma once

// One stored order's details: the dialog OrderInfoPanel and the side card
// OrderInfoPanelDesktop. Both open the editor for it and delete it (behind the
// "deleteOrder" permission and a confirmation that can give its stock back). Each action
// reads the order again as stored: the editor opens on it, and a delete of an order
// changed since it was shown says the change in its confirmation.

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

    // "ویرایش / مشاهده کامل": the editor on the order as stored now.
    void openEditor();
    // "حذف فاکتور": permission, then the confirmation about the order as stored now,
    // with what changed since it was shown; returns it (none when denied or gone).
    CustomAlert *askDelete();
    // The confirmed delete; false (and the error shown) when it failed.
    bool deleteNow(bool returnStock);

    // Told when the order is no longer stored.
    static QString goneMessage() { return QStringLiteral("این سفارش جای دیگری حذف شده است"); }

signals:
    // The editor is about to open on the order: a dialog holding the view steps aside.
    void editorOpening();
    void deleted();

private:
    // The order of this view as stored now: false when it cannot be read (the error
    // shown) or is gone (told, and deleted() emitted).
    bool readStored(std::shared_ptr<Order> &stored);
    CustomAlert *confirmDelete(const std::shared_ptr<const Order> &asked);
    // "بله" of the confirmation about `asked`.
    void deleteAsked(const std::shared_ptr<const Order> &asked);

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
