#pragma once

#include <QWidget>

#include <optional>

#include "models/user.h"

class CustomTextField;
class ItemImageHolder;

// "افزودن مشتری" adds customers one after another; "ویرایش مشتری" edits the customer
// given as the argument and closes after saving. Nothing is reported as saved before it
// is stored; a failed save keeps the form and says so.
class AddCustomerScreen : public QWidget {
    Q_OBJECT
public:
    explicit AddCustomerScreen(const QVariant &argument = QVariant(), QWidget *parent = nullptr);

    const std::optional<User> &oldCustomer() const { return m_old; }
    CustomTextField *field(const QString &objectName) const;
    const std::optional<QString> &picturePath() const { return m_picture; }
    void setPicturePath(const std::optional<QString> &path);
    // "ذخیره کردن": true when stored.
    bool save();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void replaceOldCustomer();
    std::optional<User> m_old;
    std::optional<QString> m_picture;
    ItemImageHolder *m_holder;
    QList<CustomTextField *> m_fields;
    QWidget *m_fab;
};
