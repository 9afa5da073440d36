#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/category.h"

class WareProvider;

// The rules of the category management screen for one kind (menu items or raw wares):
// the rows of a section, the editor's save and delete with their answers, the question
// asked before a delete, and the move of a dragged row. Every change goes through
// WareProvider; a failed write is reported as Failed (the caller shows it), never as done,
// and one that changed part of the records as PartlyDone (partlyDone() says what it did).
class CategoryManager {
public:
    enum class Outcome { Done, NameMissing, Refused, InUse, Failed, PartlyDone };

    static constexpr int maxNameLength = Category::maxNameLength;

    CategoryManager(WareProvider &provider, bool isRaw);

    bool isRaw() const { return m_isRaw; }

    // The section's records (tags or groups) in their manual order.
    QList<Category> section(bool showTags) const;

    // What the editor's form holds.
    struct Form {
        QString name;
        QString description;
        std::optional<QString> imagePath;
    };

    // Saves a new record (edited none; its type is isTag) or an edited one (which keeps
    // its type, its sortOrder and, unless renamed, its key). The error text of a Failed
    // save is put in `error` when given.
    Outcome save(const std::optional<Category> &edited, bool isTag, const Form &form, QString *error = nullptr);

    // Deletes a record: InUse for a group some record still names.
    Outcome remove(const Category &category, QString *error = nullptr);

    // The question asked before a delete; for a tag it names how many records lose it.
    QString removeQuestion(const Category &category) const;
    // What stops a delete, said before any question: a group some record still names
    // (inUseMessage); empty when nothing does.
    QString removeBlocker(const Category &category) const;

    // Moves the row at `from` of a section to the place Qt's drop names (the row before
    // which it lands, counted with the dragged row in the list).
    Outcome move(bool showTags, int from, int qtDestination, QString *error = nullptr);

    // What the last save or remove that came out PartlyDone did and did not do, and how
    // it is finished: a title and a text.
    struct Told {
        QString title;
        QString text;
    };
    const Told &partlyDone() const { return m_partlyDone; }

    // The messages the screen shows.
    static QString message(Outcome outcome);
    // The refusal of deleting a group still in use, with how many records use it:
    // "ابتدا این مورد را از موارد مرتبط حذف کنید. ۹۷۸ آیتم از این گروه استفاده می‌کنند."
    QString inUseMessage(const Category &category) const;

    // Qt's destination row (counted with the moved row in place) as the place in the
    // list without the moved row.
    static int placeWithoutMoved(int from, int qtDestination);

private:
    WareProvider &m_provider;
    bool m_isRaw;
    Told m_partlyDone;
};
