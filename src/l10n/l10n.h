#pragma once

#include <QList>
#include <QLocale>

#include "l10n/app_localizations.h"

class QObject;

// Choosing the interface texts. The program's locale is fixed to Persian (Iran), so
// the Persian texts serve the whole run; the English set exists with the same keys.
namespace L10N {

// The locales the program declares as supported, in order (the program's own texts
// exist only for "en" and "fa").
QList<QLocale> all();

// The locale the program runs in: Persian, Iran.
QLocale fixedLocale();

// True when the language is "en" or "fa", whatever the country.
bool isSupported(const QLocale &locale);

} // namespace L10N

// The text set of a language: English for "en", Persian for "fa". Any other language
// throws std::invalid_argument ("AppLocalizations.delegate failed to load unsupported
// locale ...").
const AppLocalizations &lookupAppLocalizations(const QLocale &locale);

// The active text set: Persian unless a test chose another supported locale with
// setActiveLocale. The context argument is accepted for symmetry with views and does
// not change the answer, since one locale serves the whole window.
const AppLocalizations &t(const QObject *context = nullptr);
void setActiveLocale(const QLocale &locale);
