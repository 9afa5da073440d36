#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "models/shop.h"

// The working copy of the settings screen: read from the shop record when the screen
// opens, written back into it when the screen closes.
struct SettingValues {
    QString currency = QStringLiteral("ریال");
    QString discountText;
    QString reservedNumberText;
    QString printerIp;
    QString printerIp2;
    QString fontFamily = QStringLiteral("Shabnam");
    std::optional<QVariantMap> printer;
    std::optional<QVariantMap> printer2;
    QString printFrame = QStringLiteral("p80mm");
    bool useIpPrinting = false;

    static QStringList currencies();
    static QStringList fonts();
    static QStringList printFrames();

    // The screen's values for a stored record (none: the defaults above).
    static SettingValues fromShop(const std::optional<Shop> &shop);
    // Writes the values into the record. A discount that is no number keeps the stored
    // discount; an empty one is 0. Empty printer addresses are stored as none.
    void applyTo(Shop &shop) const;

    // The discount text after typing: above 100 it becomes "99" (100 itself stays).
    static std::optional<QString> clampedDiscount(const QString &text);
    // The name a printer description shows, or "انتخاب نشده".
    static QString printerLabel(const std::optional<QVariantMap> &printer);
};
