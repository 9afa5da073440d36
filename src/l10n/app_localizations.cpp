#include "l10n/app_localizations.h"

QString AppLocalizationsFa::deleteFontConfirm(const QString &name) const
{
    return QStringLiteral("آیا مطمئن هستید که می‌خواهید فونت ") + name + QStringLiteral(" را حذف کنید؟");
}

QString AppLocalizationsFa::deleteConfirm(const QString &name) const
{
    return QStringLiteral("آیا مطمئن هستید که می‌خواهید ") + name + QStringLiteral(" را حذف کنید؟");
}

QString AppLocalizationsFa::selectedItemsCount(const QString &count) const
{
    return QStringLiteral("انتخاب‌شده: ") + count;
}

QString AppLocalizationsEn::deleteFontConfirm(const QString &name) const
{
    return QStringLiteral("Are you sure you want to delete the font ") + name + QStringLiteral("?");
}

QString AppLocalizationsEn::deleteConfirm(const QString &name) const
{
    return QStringLiteral("Are you sure you want to delete ") + name + QStringLiteral("?");
}

QString AppLocalizationsEn::selectedItemsCount(const QString &count) const
{
    return QStringLiteral("Selected: ") + count;
}
