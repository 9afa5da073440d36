#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "models/date_time.h"
#include "models/json_fields.h"
#include "models/stored_record.h"

struct UserFields
{
    QString name;
    std::optional<QString> userName;
    // Only the stored form of the login credential (see User::setPassword), never the typed
    // password; the empty text for a user without a password and for every customer.
    QString password;
    QVariantList accessList;
    QString userType;
    std::optional<QString> image;
    std::optional<QString> socialCode;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> description;
    std::optional<double> score;
    DateTime createDate = DateTimes::now();
    DateTime modifiedDate = DateTimes::now();
    QString userId;
    std::optional<QString> userDevice;
    std::optional<QString> lastName;
    std::optional<QString> nickName;
    std::optional<QStringList> phoneNumbers;
    std::optional<double> preDiscount;
    std::optional<QString> address;
    std::optional<bool> isChecked = false;
    bool operator==(const UserFields &) const = default;
};

// A staff user ("user_db") or a customer ("customer_db"), kept under its userId.
class User : public StoredRecord<UserFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static User fromMap(const JsonMap &map);
    static User fromJson(const QString &text);

    // name, one blank, then lastName (nothing after the blank when there is none).
    QString fullName() const;
    // "[a, b]" for the further phone numbers, "[]" for none listed, "" without a list.
    QString phones() const;

    // Stores the salted, slow one-way hash of a password ("" clears the password).
    void setPassword(const QString &plain, int iterations = defaultPasswordIterations);
    // Whether a typed password matches the stored form. A user without a password accepts
    // only the empty text; a stored text in any other form matches nothing.
    bool checkPassword(const QString &plain) const;
    bool hasPassword() const { return !password.isEmpty(); }

    // The copy that another record embeds (an order's staff user, the remembered user, a
    // backup's customers): the same person without any credential.
    User withoutCredential() const;

    static constexpr int defaultPasswordIterations = 120000;
};

// The copy of an optional user that another record embeds (see User::withoutCredential).
inline std::optional<User> embeddedUser(const std::optional<User> &user)
{
    return user ? std::optional<User>(user->withoutCredential()) : std::nullopt;
}

// The JSON map of an embedded user (without credential), or null.
JsonMap embeddedUserMap(const std::optional<User> &user);
// The user under a key of a JSON map: none when absent or null; RecordTypeError when the
// key holds something other than a map.
std::optional<User> optUserFromMap(const JsonMap &map, const char *key);

// The built-in roles: their English keys and Persian labels.
class UserType
{
public:
    // The Persian label of a built-in key; any other text unchanged.
    static QString englishToPersian(const QString &type);
    // The role choices offered when the shop has no roles of its own.
    static QStringList getList();
};

#include "models/record_adapter.h"

// Writes the user as it is; records that embed a user write its withoutCredential() copy.
class UserAdapter : public RecordAdapter<User, 11>
{
public:
    std::shared_ptr<User> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const User &u) override;
};
