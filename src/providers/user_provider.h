#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "models/ordered_map.h"
#include "models/user.h"

class Shop;

// The shop record's settings as the screens see them, the active staff user and the
// application version. A few setters write their setting back into the shop record.
class UserProvider : public QObject {
    Q_OBJECT
public:
    explicit UserProvider(QObject *parent = nullptr);

    std::optional<User> activeUser;
    std::optional<QString> appType;
    std::optional<QString> backupDirectory;
    QString appVersion = QStringLiteral("0");
    bool backupOnExit = false;
    QList<QVariantMap> descriptionList;
    QString shopName = QStringLiteral("نام فروشگاه");
    QString address = QStringLiteral("آدرس فروشگاه");
    QString phoneNumber = QStringLiteral("شماره تلفن اول");
    QString phoneNumber2 = QStringLiteral("شماره تلفن دوم");
    QString description = QStringLiteral("توضیحات");
    std::optional<QString> logoImage;
    std::optional<QString> signatureImage;
    std::optional<QString> stampImage;
    QString shopCode;
    double preDiscount = 0;
    std::optional<OrderedMap<QString, double>> currencyRates;
    QString fontFamily = QStringLiteral("Shabnam");
    bool useAlternativeCurrency = false;
    QString listViewMode = QStringLiteral("list");
    std::optional<QVariantMap> printer;  // the printing service turns it into a printer
    std::optional<QVariantMap> printer2;
    QString printerIp = QStringLiteral("192.168.1.1");
    QString printerIp2 = QStringLiteral("192.168.1.2");
    bool useIpPrinting = false;

    // Copies the shop record's settings into the fields and notifies. The active user
    // is left as it is.
    void getData(const Shop &shop);
    // At start: the user remembered in the shop record becomes the active one.
    void takeRememberedUser(const Shop &shop);

    // The currency shown beside amounts: the alternative one when it is in use.
    QString currency() const { return useAlternativeCurrency ? alternativeCurrency_ : currency_; }
    QString alternativeCurrency() const { return currency(); }

    // Sets the active user and notifies; the order-taker edition also remembers the user
    // in the shop record.
    void setUser(const std::optional<User> &user);
    void setListViewMode(const QString &mode);
    // Moves the snippets with this id to the front, keeping the order within each group.
    void sortDescription(const QString &id);
    void addDescription(const QVariantMap &snippet);
    void removeDescription(const QVariantMap &snippet);
    // Takes the display font from the stored shop record, without notifying.
    void setFontFromYurn();
    void setFontFamily(const QString &name);
    void setUseIpPrinting(bool value);
    void setAppVersion(const QString &text);

signals:
    void changed();

private:
    QString currency_ = QStringLiteral("ریال");
    QString alternativeCurrency_ = QStringLiteral("ریال");
};
