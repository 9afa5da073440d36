#pragma once

#include <QString>

// Small enumerations shared by the shell and the widget kit. Records and settings
// store a value's bare name (see enumName), never its qualified text form.

// The input kind of the kit's text field.
enum class TextFormatter { normal, number, price };

// The border of the kit's text field.
enum class BorderType { outline };

// How list screens show their records.
enum class ListViewMode { grid, list };

// Page orientation of ware-list documents.
enum class OrientationType { portrait, landscape };

// The four kinds of short message.
enum class SnackType { normal, success, warning, error };

// The width class of the window.
enum class ScreenType { mobile, tablet, desktop };

// Bare names ("list", "error", ...).
QString enumName(TextFormatter v);
QString enumName(BorderType v);
QString enumName(ListViewMode v);
QString enumName(OrientationType v);
QString enumName(SnackType v);
QString enumName(ScreenType v);

// Qualified text forms ("ListViewMode.list", "SnackType.error", ...).
QString enumText(TextFormatter v);
QString enumText(BorderType v);
QString enumText(ListViewMode v);
QString enumText(OrientationType v);
QString enumText(SnackType v);
QString enumText(ScreenType v);

// Reads a stored bare name; false when the name is not a value of the enumeration.
bool listViewModeFromName(const QString &name, ListViewMode *out);
bool orientationTypeFromName(const QString &name, OrientationType *out);

// The opaque colour of a message kind, as 0xRRGGBB.
unsigned snackTypeColor(SnackType v);
