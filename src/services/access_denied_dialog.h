#pragma once

#include <QDialog>

// Tells the user that the active role may not open a section or do an action: the
// title "Access Denied" in red, the Persian message, under it the way out (ask an
// administrator) and one "برگشت" button.
class AccessDeniedDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccessDeniedDialog(QWidget *parent = nullptr);

    // Opens a dialog over the widget's window without waiting for it; it deletes itself
    // when closed. Returns the dialog (null without a window).
    static AccessDeniedDialog *showOver(QWidget *context);

    static QString titleText() { return QStringLiteral("Access Denied"); }
    static QString messageText() { return QStringLiteral("شما اجازه دسترسی به این بخش را ندارید."); }
    // The way out, under the message.
    static QString hintText()
    {
        return QStringLiteral("اگر به این بخش نیاز دارید، از مدیر برنامه بخواهید نقش کاربری شما را تغییر دهد.");
    }
    static QString backText() { return QStringLiteral("برگشت"); }
};
