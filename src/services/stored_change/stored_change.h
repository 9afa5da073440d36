#pragma once

// What another hand changed in a stored record since an editor opened it, worded for the
// person about to save over it: the lines added, taken away or changed in count, then the
// fields that differ, each as one short Persian line. The record areas (orders, bills)
// turn their records into lines and fields; this compares them and words the result.

#include <QList>
#include <QString>
#include <QStringList>

class StoredChange {
public:
    // A line of a record as the person knows it: its name, its note (a line description)
    // and its count. Lines of one name and note add up.
    struct Line {
        QString name;
        QString note;
        double quantity = 0;
    };
    // A field as shown, in the copy the editor opened and in the stored record.
    struct Field {
        QString label;
        QString before;
        QString after;
    };

    // The differences, lines first (in the order they first appear), then each field whose
    // texts differ. Empty when none of these differs.
    static QStringList describe(const QList<Line> &before, const QList<Line> &after, const QList<Field> &fields);

    // The line said when the records differ in nothing describe() shows.
    static QString otherDetails() { return QStringLiteral("جزئیات دیگری از آن تغییر کرده است"); }
};
