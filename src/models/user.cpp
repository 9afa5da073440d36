/*
 * Converts a user record between its members, JSON and the binary store, and sets and checks its
 * password. One field list in writeFields() serves both JSON outputs, and fromMap() reads the same
 * keys back; UserAdapter does the like with numbered fields. The password member holds a salted
 * hash made by setPassword() and taken apart again by checkPassword(). Both JSON and binary forms
 * carry it, except that a user embedded in another record is first copied without it.
 */
#include "models/user.h"
#include "models/json_text.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <array>
#include <utility>

using namespace JsonFields;

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Setting and checking both come through here, so the UTF-8 encoding, digest and length must stay
// as they are, or passwords already stored stop matching.
QByteArray derive(const QString &plain, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt,
                                              iterations, kHashBytes);
}

// Collects the differences of all bytes instead of stopping at the first, so the time taken does
// not tell where two hashes of equal length part.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

// A field added here reaches both the tree and the text output, but fromMap() and the adapter need
// it added separately. An absent isChecked is written as false, whereas the binary form is handed
// the optional itself.
template <class Out>
void JsonFields::writeFields(const User &r, Out &out)
{
    out.text("name", r.name);
    out.text("userName", r.userName);
    out.text("password", r.password);
    out.variant("accessList", QVariant(r.accessList));
    out.text("userType", r.userType);
    out.text("image", r.image);
    out.text("socialCode", r.socialCode);
    out.text("email", r.email);
    out.text("phone", r.phone);
    out.text("description", r.description);
    out.number("score", r.score);
    out.date("createDate", r.createDate);
    out.date("modifiedDate", r.modifiedDate);
    out.text("userId", r.userId);
    out.text("userDevice", r.userDevice);
    out.text("lastName", r.lastName);
    out.text("nickName", r.nickName);
    out.texts("phoneNumbers", r.phoneNumbers);
    out.number("preDiscount", r.preDiscount);
    out.text("address", r.address);
    out.boolean("isChecked", r.isChecked.value_or(false));
}

// The template's body is visible only in this file, so the two outputs used elsewhere must be
// instantiated here to link.
template void JsonFields::writeFields(const User &, TreeFields &);
template void JsonFields::writeFields(const User &, TextFields &);

JsonMap User::toMap() const
{
    JsonFields::TreeFields out;
    writeFields(*this, out);
    // A member of a local is not moved on return by itself; without std::move the whole map would
    // be copied.
    return std::move(out.map);
}

QString User::toJson() const { return dump(toMap()); }

User User::fromMap(const JsonMap &map)
{
    User u;
    u.name = textOr(map, "name");
    u.password = textOr(map, "password");
    u.userType = textOr(map, "userType");
    u.userName = optText(map, "userName");
    u.image = optText(map, "image");
    u.socialCode = optText(map, "socialCode");
    u.email = optText(map, "email");
    u.phone = optText(map, "phone");
    u.description = optText(map, "description");
    u.userDevice = optText(map, "userDevice");
    u.lastName = optText(map, "lastName");
    u.nickName = optText(map, "nickName");
    u.address = optText(map, "address");
    const std::optional<QVariantList> access = optVariants(map, "accessList");
    // The access list is the one field whose absence is refused here, rather than being read as a
    // user with no access entries.
    if (!access)
        throw RecordTypeError("a user map must hold a list under \"accessList\"");
    u.accessList = *access;
    u.score = optNumber(map, "score");
    u.preDiscount = optNumber(map, "preDiscount");
    u.createDate = dateOrNow(map, "createDate");
    u.modifiedDate = dateOrNow(map, "modifiedDate");
    u.userId = textOr(map, "userId", QStringLiteral("0"));
    u.phoneNumbers = optTexts(map, "phoneNumbers");
    u.isChecked = flagAs1(map, "isChecked");
    return u;
}

User User::fromJson(const QString &text) { return fromMap(parseObject(text)); }

// The space is added even without a last name: "Sara" alone gives "Sara ".
QString User::fullName() const
{
    return name + QLatin1Char(' ') + lastName.value_or(QString());
}

// No list gives an empty text, but a list with no numbers gives "[]"; two numbers give "[111,
// 222]".
QString User::phones() const
{
    if (!phoneNumbers)
        return QString();
    return QLatin1Char('[') + phoneNumbers->join(QStringLiteral(", ")) + QLatin1Char(']');
}

// An empty plain text removes the password. Otherwise the result is scheme$iterations$salt$hash,
// with a new random salt on each call, so setting the same password twice gives different texts.
// The iterations must be at least 1, since checkPassword() turns down a lower count.
void User::setPassword(const QString &plain, int iterations)
{
    if (plain.isEmpty()) {
        password.clear();
        return;
    }
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = derive(plain, salt, iterations);
    // Base64 uses neither '$' nor '%': the text later splits into exactly four parts, and no
    // inserted value is mistaken for a placeholder by the next arg().
    password = QStringLiteral("%1$%2$%3$%4")
                   .arg(kScheme)
                   .arg(iterations)
                   .arg(QString::fromLatin1(salt.toBase64()))
                   .arg(QString::fromLatin1(hash.toBase64()));
}

bool User::checkPassword(const QString &plain) const
{
    // A user without a password matches only an empty entry.
    if (password.isEmpty())
        return plain.isEmpty();
    const QStringList parts = password.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    // The count comes from the stored text, so passwords set with different iteration counts can
    // still be checked.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // fromBase64() skips invalid characters by default instead of failing, so a damaged text shows
    // up here only by its decoded length.
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    return sameBytes(derive(plain, salt, iterations), expected);
}

// Works on a copy, leaving this user's hash in place. The copy is no use for checkPassword(),
// which would take it for a user without a password.
User User::withoutCredential() const
{
    User copy(*this);
    copy.password.clear();
    return copy;
}

JsonMap embeddedUserMap(const std::optional<User> &user)
{
    return user ? user->withoutCredential().toMap() : JsonMap();
}

// A key that find() does not locate gives no user, but a value of another kind throws, as does a
// map without its access list.
std::optional<User> optUserFromMap(const JsonMap &map, const char *key)
{
    const JsonMap *value = find(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        throw RecordTypeError(std::string("expected a map under \"") + key + "\"");
    return User::fromMap(*value);
}

namespace {

const std::array<std::pair<const char *, const char *>, 6> &roles()
{
    static const std::array<std::pair<const char *, const char *>, 6> table{{
        {"manager", "مدیر"},
        {"accountant", "حسابدار"},
        {"waiter", "سفارشگیر"},
        {"admin", "ادمین"},
        {"customer", "مشتری"},
        {"seller", "فروشنده"},
    }};
    return table;
}

} // namespace

// The match is case-sensitive, and a type not in the table comes back unchanged, so a label that
// is already Persian passes through.
QString UserType::englishToPersian(const QString &type)
{
    for (const auto &[key, label] : roles())
        if (type == QLatin1String(key))
            return QString::fromUtf8(label);
    return type;
}

// Offers the first three of the six labels in roles(); the texts are repeated here, so a changed
// label must be changed in both.
QStringList UserType::getList()
{
    return {QStringLiteral("مدیر"), QStringLiteral("حسابدار"), QStringLiteral("سفارشگیر")};
}

using FieldValues::of;

// The numbers are the stored format and must agree with read(): renumbering would put older
// records' values into the wrong members. Fields 0 to 20 make the count 21, so a new field takes
// 21 and raises the count to 22.
void UserAdapter::write(yurn::BinaryWriter &writer, const User &x)
{
    FieldWriter w(writer, 21);
    w.field(0, of(x.name));
    w.field(1, of(x.userName));
    w.field(2, of(x.password));
    w.field(3, of(x.accessList));
    w.field(4, of(x.userType));
    w.field(5, of(x.image));
    w.field(6, of(x.socialCode));
    w.field(7, of(x.email));
    w.field(8, of(x.phone));
    w.field(9, of(x.description));
    w.field(10, of(x.score));
    w.field(11, of(x.createDate));
    w.field(12, of(x.modifiedDate));
    w.field(13, of(x.userId));
    w.field(14, of(x.userDevice));
    w.field(15, of(x.lastName));
    w.field(16, of(x.nickName));
    w.field(17, of(x.phoneNumbers));
    w.field(18, of(x.preDiscount));
    w.field(19, of(x.address));
    w.field(20, of(x.isChecked));
}

std::shared_ptr<User> UserAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<User>();
    x->name = r.text(0);
    x->userName = r.optText(1);
    x->password = r.text(2);
    x->accessList = r.variants(3);
    x->userType = r.text(4);
    x->image = r.optText(5);
    x->socialCode = r.optText(6);
    x->email = r.optText(7);
    x->phone = r.optText(8);
    x->description = r.optText(9);
    x->score = r.optNumber(10);
    x->createDate = r.date(11);
    x->modifiedDate = r.date(12);
    x->userId = r.text(13);
    x->userDevice = r.optText(14);
    x->lastName = r.optText(15);
    x->nickName = r.optText(16);
    x->phoneNumbers = r.optTexts(17);
    x->preDiscount = r.optNumber(18);
    x->address = r.optText(19);
    x->isChecked = r.optFlag(20);
    return x;
}
