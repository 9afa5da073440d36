#pragma once

#include <QWidget>

// A caption between two thin grey rules, 35 pixels in from both sides; by default
// "همه یادآورهای گذشته", which separates coming and past reminders.
class CustomDivider : public QWidget {
    Q_OBJECT
public:
    explicit CustomDivider(const QString &caption = defaultCaption(), QWidget *parent = nullptr);
    static QString defaultCaption() { return QStringLiteral("همه یادآورهای گذشته"); }
};
