#pragma once

#include <QDialog>

// Tells the user that the active role may not open a section or do an action: the
// title "Access Denied" in red, the Persian message and one "برگشت" button.
class AccessDeniedDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccessDeniedDialog(QWidget *parent = nullptr);

    // Opens a dialog over the widget's window without waiting for it; it deletes itself
    // when closed. Returns the dialog (null without a window).
    static AccessDeniedDialog *showOver(QWidget *context);

    static QString titleText() { return QStringLiteral("Access Denied"); }
    static QString messageText() { return QStringLiteral("شما اجازه دسترسی به این بخش را ندارید."); }
    static QString backText() { return QStringLiteral("برگشت"); }
};
