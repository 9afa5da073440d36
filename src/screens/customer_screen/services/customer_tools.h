#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/user.h"

// Customers ("customer_db"): the list's search and sort, the editor's save and the
// deletions with their picture files.
namespace CustomerTools {

QStringList sortLabels();

// Keeps the customers whose name and last name written together, or nickname, contain
// the search text (lower case, blanks removed); then sorts by the label: "حروف الفبا"
// by last name, "امتیاز" by score high to low (none after every score), "تاریخ ثبت"
// and "تاریخ ویرایش" newest first; any other label keeps the order.
QList<User> filterList(QList<User> customers, const std::optional<QString> &search, const QString &sort);

// The editor's form.
struct CustomerForm {
    QString name;
    QString lastName;
    QString nickName;
    QString phone;
    QString phone2;
    QString description;
    std::optional<QString> image; // the picture path the form shows
};

// The record the editor stores: the stored record (when editing) with the form's
// fields, so that fields the form does not show (address, e-mail, ...) are kept. A new
// picture is kept in the customers' picture folder and the record names it by its file
// name alone (as wares do), so that it follows the folder to another home or machine.
// Throws std::invalid_argument for a blank name.
User buildCustomer(const CustomerForm &form, const std::optional<User> &stored, const DateTime &now,
                   const QString &newId, const QString &pictureFolder);

// Builds and stores; throws when the name is blank or the record cannot be written.
User saveCustomer(const CustomerForm &form, const std::optional<User> &edited);

// Deletes the customers from "customer_db" in order, then each picture that no
// remaining customer names. Gives the number deleted; throws when a write fails (the
// ones before it stay deleted).
int deleteCustomers(const QList<User> &customers);

// Where a customer's picture is read: its file name in `folder` (the customers' picture
// folder when none is given). Records of older versions hold a whole path of their home
// folder then; only its file name counts. None without a picture.
std::optional<QString> picturePath(const std::optional<QString> &image, const std::optional<QString> &folder = std::nullopt);

// "[a, b]" of the other phones, in Persian digits; empty when there are none (a blank
// number counts as none): the details' row of other phones.
QString otherPhonesLine(const User &customer);

// "۰۹ فروردین  ۱۴۰۳" of a record date.
QString dateWords(const DateTime &date);

} // namespace CustomerTools
