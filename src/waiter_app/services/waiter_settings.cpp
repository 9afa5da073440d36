#include "waiter_app/services/waiter_settings.h"

#include "constants/utils.h"

namespace WaiterSettings {

QStringList currencies()
{
    return {QStringLiteral("ریال"), QStringLiteral("تومان"), QStringLiteral("دلار"), QStringLiteral("لیر"), QStringLiteral("درهم")};
}

QStringList fonts()
{
    return {QStringLiteral("Shabnam"), QStringLiteral("Sahel"), QStringLiteral("Mitra"), QStringLiteral("Koodak"),
            QStringLiteral("Roya"),    QStringLiteral("Terafik"), QStringLiteral("Elham"), QStringLiteral("Titr"),
            QStringLiteral("Lalezar"), QStringLiteral("Vazir")};
}

QString clampDiscount(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return typed;
    const std::optional<double> v = utils::stringToDouble(typed);
    if (v && *v > 100)
        return QStringLiteral("99");
    return typed;
}

} // namespace WaiterSettings
