#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "common/widgets/custom_dialog.h"
#include "models/user.h"
#include "common/widgets/custom_alert.h"

class BoxWatcher;
class QHBoxLayout;
class QVBoxLayout;

// A customer's details: a 16:9 picture header with the full name, the nickname and a
// round picture, two buttons, then the label and value rows. Both forms follow the box:
// an edit elsewhere shows anew, a deletion closes them.
class CustomerDetailsView : public QWidget {
    Q_OBJECT
public:
    CustomerDetailsView(const User &customer, QWidget *parent = nullptr);
    void setCustomer(const User &customer);
    const User &customer() const { return m_customer; }
    // The rows as label and value.
    QList<std::pair<QString, QString>> rows() const;
    // The label and value pairs of a customer, in order.
    static QList<std::pair<QString, QString>> infoRows(const User &customer);
    // The row of buttons under the header (filled by the owner).
    QHBoxLayout *buttonRow() const { return m_buttons; }

private:
    void rebuild();
    User m_customer;
    QVBoxLayout *m_header;
    QHBoxLayout *m_buttons;
    QVBoxLayout *m_rows;
};

// Asks for "deleteCustomer", confirms "آیا از حدف مشتری مطمئن هستید؟" and deletes the
// customer (its picture too when no other customer names it); `done` runs after a
// deletion. Gives the confirmation, or null when the check refused.
CustomAlert *askDeleteCustomer(QWidget *from, const User &customer, std::function<void()> done);

// The details as a dialog. In holder mode (opened by an editor's customer chip) it closes
// with "delete" (drop the editor's customer) or with a newly picked User; in list mode
// (the customer list on narrow windows) it deletes or edits the customer.
class CustomerInfoPanel : public CustomDialog {
    Q_OBJECT
public:
    enum class Mode { holder, list };
    CustomerInfoPanel(const User &customer, Mode mode, QWidget *parent = nullptr);
    Mode mode() const { return m_mode; }
    CustomerDetailsView *details() const { return m_details; }
    CustomAlert *confirmation() const { return m_alert; }

    void removeOrDelete();
    void changeOrEdit();

private:
    void follow();
    Mode m_mode;
    CustomerDetailsView *m_details;
    BoxWatcher *m_watcher;
    QPointer<CustomAlert> m_alert;
};

// The details beside the customer list on wide windows.
class CustomerInfoPanelDesktop : public QWidget {
    Q_OBJECT
public:
    CustomerInfoPanelDesktop(const User &customer, QWidget *parent = nullptr);
    CustomerDetailsView *details() const { return m_details; }
    CustomAlert *confirmation() const { return m_alert; }
    void deleteCustomer();
    void edit();

signals:
    // The customer was deleted (here or elsewhere).
    void deleted();

private:
    void follow();
    CustomerDetailsView *m_details;
    BoxWatcher *m_watcher;
    QPointer<CustomAlert> m_alert;
};
