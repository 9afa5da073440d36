#pragma once

#include <QWidget>

#include <optional>

#include "models/user.h"

class QVBoxLayout;

// The counterparty chip of the order and bill editors. Without a customer it offers
// "انتخاب طرف حساب", which opens the customer list as a picker; with one it shows the
// picture, the full name, the nickname, the other phones and the description, and a tap
// opens the customer's details, from which the customer is removed or replaced.
//
// The editor owns the customer: it listens to customerChanged (a picked customer, or
// none when removed) and keeps it; setCustomer() shows what the editor holds.
class CustomerInfoHolder : public QWidget {
    Q_OBJECT
public:
    explicit CustomerInfoHolder(const std::optional<User> &customer = std::nullopt, QWidget *parent = nullptr);

    const std::optional<User> &customer() const { return m_customer; }
    // Shows this customer (or the pick button); does not emit customerChanged.
    void setCustomer(const std::optional<User> &customer);

    // Opens the customer list as a picker; a picked customer is reported.
    void pick();
    // Opens the details of the shown customer (holder mode).
    void openDetails();

    // The texts of the shown lines, top to bottom (name, nickname, phones, description), with
    // their isolates and without the joiners that keep a word on one line.
    QStringList lines() const;

signals:
    void customerChanged(const std::optional<User> &customer);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void choose(const std::optional<User> &customer);
    std::optional<User> m_customer;
    QVBoxLayout *m_column;
    bool m_wide = false;
};
