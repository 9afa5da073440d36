#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "constants/enums.h"

class QObject;
class QWidget;
class QFrame;
class QLabel;

// The common helpers that need widgets.
namespace utils {

// Shows a short message of one of the four kinds at the bottom of the context's window
// (the current screen's window when the context is null), digits in Persian. Without a
// window the message is printed.
void showSnackBar(QObject *context, const QString &message, SnackType type = SnackType::normal);

// The size class of the context's window.
ScreenType screenType(const QWidget *context);

// A thin horizontal line, indented at both ends by a seventh of the window's width.
QFrame *customDivider(QWidget *context);

// Shows a whole page (the invoice pages) as a page of the program's window: a dialog that
// covers the window, right to left, that Escape closes, deleted when closed; the page's
// head gets the way back ("برگشت") unless it has its own (a page that closes itself closes
// the dialog). Returns the page.
QWidget *showAsWindow(QWidget *page, QWidget *over, const QString &title);

// A label whose text a person may select (a path shown with its direction marks): what
// it copies (Ctrl+C, the context menu's "کپی", the selection a middle click pastes) is the
// selected text without the marks, so a path is copied as it is on disk.
void copyAsItIs(QLabel *label);

// Opens the system's folder picker; `done` receives the chosen folder, or none.
void chooseDirectory(QWidget *parent, std::function<void(std::optional<QString>)> done);

// Lets the user pick a picture and keeps a private numbered copy of it in the program's
// "cache/images" folder; `done` receives the copy's path, or none.
void pickFile(QWidget *parent, std::function<void(std::optional<QString>)> done);

// Opens a web address in the default browser; shows "Could not open this url!" when
// the system cannot.
void urlLauncher(QObject *context, const QString &address);

// Connects the widget-free code to the window: messages become snack bars and a
// refused permission opens the access-denied dialog.
void installUiSeams();

} // namespace utils
