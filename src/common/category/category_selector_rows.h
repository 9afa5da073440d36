#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rows of the category selector's sheet for one search text: an add row for a new
// group, the groups whose name holds the text, or the note that the name is taken.
struct CategorySelectorRows {
    // The trimmed text offered as a new group; empty when there is no add row.
    QString addName;
    // The groups listed, in the groups' order.
    QStringList names;
    // The note shown alone when the search text is an existing name with blanks around it.
    QString note;

    bool hasAddRow() const { return !addName.isEmpty(); }

    // `groups` are the kind's group names in order; `query` is the text as typed.
    // A name that differs from an existing one only in letter case, or "همه", gets no
    // add row.
    static CategorySelectorRows build(const QStringList &groups, const QString &query);

    // The text of the add row: افزودن "name" به عنوان دسته جدید, the name as one isolated run.
    static QString addText(const QString &name);

    static inline const QString takenNote = QStringLiteral("این دسته قبلاً ثبت شده است.");
};
