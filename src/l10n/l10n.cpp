/*
 * Hands out interface texts from one of two text sets, each built once and shared by reference. A
 * single hidden pointer marks the active set: t() reads through it and setActiveLocale() repoints
 * it. The pointer carries no lock, so switching needs to be kept apart from reads on other
 * threads.
 */
#include "l10n/l10n.h"

#include <stdexcept>

namespace L10N {

QList<QLocale> all()
{
    using L = QLocale;
    return {
        L(L::English),
        L(L::Persian, L::Iran),
        L(L::Spanish),
        L(L::French),
        L(L::German),
        L(L::Italian),
        L(L::Chinese, L::China),
        L(L::Chinese, L::Taiwan),
        L(L::Japanese),
        L(L::Korean),
        L(L::Arabic),
        L(L::Russian),
        L(L::Hindi),
        L(L::Portuguese, L::Brazil),
        L(L::Portuguese, L::Portugal),
        L(L::Turkish),
        L(L::Indonesian),
        L(L::Thai),
        L(L::Vietnamese),
        L(L::Malay),
        L(L::Hebrew),
        L(L::Dutch),
        L(L::Swedish),
        L(L::Polish),
    };
}

QLocale fixedLocale() { return QLocale(QLocale::Persian, QLocale::Iran); }

bool isSupported(const QLocale &locale)
{
    return locale.language() == QLocale::English || locale.language() == QLocale::Persian;
}

} // namespace L10N

const AppLocalizations &lookupAppLocalizations(const QLocale &locale)
{
    // Both sets live until the program ends, so a reference from t() stays valid after a switch,
    // though it still shows the earlier language.
    static const AppLocalizationsEn en;
    static const AppLocalizationsFa fa;
    if (locale.language() == QLocale::English)
        return en;
    if (locale.language() == QLocale::Persian)
        return fa;
    throw std::invalid_argument(
        ("AppLocalizations.delegate failed to load unsupported locale \"" + locale.name().toStdString()
         + "\". This is likely an issue with the localizations generation tool.")
            .c_str());
}

namespace {
const AppLocalizations *&active()
{
    static const AppLocalizations *current = &lookupAppLocalizations(L10N::fixedLocale());
    return current;
}
} // namespace

const AppLocalizations &t(const QObject *) { return *active(); }

// For an unsupported locale the lookup throws before the assignment, so the previous set stays
// active.
void setActiveLocale(const QLocale &locale) { active() = &lookupAppLocalizations(locale); }
