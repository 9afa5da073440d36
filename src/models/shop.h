#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "models/date_time.h"
#include "models/ordered_map.h"
#include "models/stored_record.h"
#include "models/user.h"

struct ShopFields
{
    QString shopName = QStringLiteral("نام فروشگاه");
    QString address = QStringLiteral("آدرس فروشگاه");
    QString phoneNumber = QStringLiteral("شماره تلفن اول");
    QString phoneNumber2 = QStringLiteral("شماره تلفن دوم");
    QString description = QStringLiteral("توضیحات");
    std::optional<QString> logoImage;
    std::optional<QString> signatureImage;
    std::optional<QString> stampImage;
    QString shopCode;
    QString currency = QStringLiteral("ریال");
    double preDiscount = 0;
    std::int64_t reservedNumber = 0;
    std::optional<QVariantMap> printer;  // system printer of invoices: "url", "name", ...
    std::optional<QVariantMap> printer2; // system printer of kitchen tickets
    std::optional<QString> printerIp = QStringLiteral("192.168.1.1");
    std::optional<QString> printerIp2;
    std::optional<QString> printFrame;
    std::optional<QString> reservedText17;
    std::optional<QString> fontFamily;
    std::optional<User> activeUser; // the remembered user, kept without credential
    std::optional<QString> appType;  // "main" or "waiter"
    std::optional<std::int64_t> serverPort;
    std::optional<QString> serverIp;
    std::optional<QString> subnet;
    std::optional<QString> backupDirectory;
    std::optional<QList<QVariantMap>> descriptionList = QList<QVariantMap>(); // {"id","value","isPrivate"}
    std::optional<bool> backupOnExit;
    std::optional<QList<QVariantMap>> userTypes; // roles: {"name", "routes"}
    std::optional<DateTime> reservedDate30;
    std::optional<QString> reservedText31;
    std::optional<bool> useAlternativeCurrency;
    std::optional<std::int64_t> reservedNumber33;
    std::optional<std::int64_t> reservedNumber34;
    std::optional<QString> reservedText35;
    std::optional<QString> listViewMode;
    std::optional<QString> reservedText37;
    std::optional<QString> reservedText38;
    std::optional<QString> reservedText39;
    std::optional<bool> useIpPrinting;
    std::optional<OrderedMap<QString, double>> currencyRates;
    std::optional<QString> saleLabel1;
    std::optional<QString> saleLabel2;
    std::optional<QString> saleLabel3;
    std::optional<QString> saleLabel4;
    std::optional<QString> saleLabel5;
    std::optional<OrderedMap<QString, bool>> itemFieldVisibility;
    bool operator==(const ShopFields &) const = default;
};

// The shop's identity and the program-wide settings: the one record at key 0 of "shop_db".
class Shop : public StoredRecord<ShopFields>
{
public:
    static constexpr int storageKey = 0;

    // The label of sale price level 1 to 5: the shop's own, or the built-in one when it
    // has none.
    QString saleLabel(int level) const;
};

#include "models/record_adapter.h"

class ShopAdapter : public RecordAdapter<Shop, 6>
{
public:
    std::shared_ptr<Shop> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Shop &s) override;
};
