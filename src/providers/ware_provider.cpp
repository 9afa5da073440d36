#include "providers/ware_provider.h"

#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "services/yurn_boxes.h"
#include "util/errors.h"

namespace {

yurn::Box<Category> categoryBox(bool isRaw)
{
    return isRaw ? YurnBoxes::getRawWareCategoriesBox() : YurnBoxes::getItemCategoriesBox();
}

std::string key(const QString &k) { return k.toStdString(); }
// The store keeps text keys of at most 255 UTF-8 bytes: a longer name has no key.
bool keyFits(const std::string &k) { return k.size() <= 255; }
std::string groupKey(const QString &name) { return key(QStringLiteral("group:") + name); }
std::string tagKey(const QString &name) { return key(QStringLiteral("tag:") + name); }

const char *displayKey(bool isRaw) { return isRaw ? "raw_displayMode" : "item_displayMode"; }
const char *sortKey(bool isRaw) { return isRaw ? "raw_sortMode" : "item_sortMode"; }

std::shared_ptr<Category> newEntry(const QString &name, bool isTag, std::int64_t sortOrder)
{
    return std::make_shared<Category>(name, QString(), std::nullopt, isTag, sortOrder);
}

bool hasGroup(const yurn::Box<Category> &box)
{
    for (const auto &c : box.values()) {
        if (c && !c->isTag)
            return true;
    }
    return false;
}

void putDefaultGroupIfNone(yurn::Box<Category> box)
{
    if (!hasGroup(box))
        box.put(groupKey(WareProvider::defaultGroupName), newEntry(WareProvider::defaultGroupName, false, 0));
}

void addGroupIfMissing(yurn::Box<Category> box, const QString &category)
{
    const QString name = category.trimmed();
    if (name.isEmpty() || name == WareProvider::allGroups || !keyFits(groupKey(name)) || box.containsKey(groupKey(name)))
        return;
    box.put(groupKey(name), newEntry(name, false, std::int64_t(box.length())));
}

void addTagIfMissing(yurn::Box<Category> box, const QString &tag)
{
    const QString name = tag.trimmed();
    if (name.isEmpty() || name == WareProvider::allGroups || !keyFits(tagKey(name)) || box.containsKey(tagKey(name)))
        return;
    box.put(tagKey(name), newEntry(name, true, std::int64_t(box.length())));
}

// Whether any record of the kind names this group.
bool groupInUse(const QString &name, bool isRaw)
{
    if (isRaw) {
        for (const auto &w : YurnBoxes::getRawWare().values())
            if (w && w->category == name)
                return true;
    } else {
        for (const auto &i : YurnBoxes::getItem().values())
            if (i && i->category == name)
                return true;
    }
    return false;
}

// Renames a group in every record of the box that names it, a bounded batch at a time.
// Returns how many records it changes; PartialWriteError tells how many it did before a
// failure.
template <class E>
std::size_t renameGroupIn(yurn::Box<E> box, const QString &oldName, const QString &newName)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<E>>> changed;
    for (const yurn::Key &k : box.keys()) {
        const auto record = box.get(k);
        if (!record || record->category != oldName)
            continue;
        auto renamed = std::make_shared<E>(*record);
        renamed->category = newName;
        changed.emplace_back(k, renamed);
    }
    if (!changed.empty())
        box.putAllInBatches(changed);
    return changed.size();
}

// Renames a tag (or, with no new name, drops it) in every record of the box that
// carries it, a bounded batch at a time. A record that already carries the new name
// keeps it once. Returns how many records it changes.
template <class E>
std::size_t retagIn(yurn::Box<E> box, const QString &oldName, const std::optional<QString> &newName)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<E>>> changed;
    for (const yurn::Key &k : box.keys()) {
        const auto record = box.get(k);
        if (!record || !record->tags || !record->tags->contains(oldName))
            continue;
        auto retagged = std::make_shared<E>(*record);
        QStringList tags;
        for (const QString &t : *record->tags) {
            const QString next = t == oldName ? newName.value_or(QString()) : t;
            if (!next.isEmpty() && !tags.contains(next))
                tags.append(next);
        }
        retagged->tags = tags;
        changed.emplace_back(k, retagged);
    }
    if (!changed.empty())
        box.putAllInBatches(changed);
    return changed.size();
}

// A change of a group or a tag that reaches every record of the kind: a group or a tag
// renamed (the records follow the new name) or a tag removed (the records drop it). It
// is one change to the person: its intention is recorded before the first record is
// written and cleared once the category box holds its end, so a start after a crash
// part way finishes it (LargeWrite); every step is absolute, so doing it again changes
// nothing more.
struct CategoryChange {
    static constexpr const char *renameKind = "category-rename";
    static constexpr const char *removeKind = "tag-remove";

    bool isRaw = false;
    bool wasTag = false;    // the old entry's type
    QString oldName;
    QString oldKey;
    std::optional<Category> becomes; // the new entry; none for a tag removed

    // The same for a rename either way between two names, so renaming back replaces a
    // rename left behind.
    static std::string renameTarget(bool isRaw, bool isTag, const QString &a, const QString &b)
    {
        const QString first = std::min(a, b), second = std::max(a, b);
        return (QStringLiteral("category:") + (isRaw ? QStringLiteral("raw:") : QStringLiteral("item:"))
                + (isTag ? QStringLiteral("tag:") : QStringLiteral("group:")) + first + QLatin1Char('\n') + second)
            .toStdString();
    }
    std::string kind() const { return becomes ? renameKind : removeKind; }
    std::string target() const
    {
        if (becomes)
            return renameTarget(isRaw, wasTag, oldName, becomes->name);
        return (QStringLiteral("tag-remove:") + (isRaw ? QStringLiteral("raw:") : QStringLiteral("item:")) + oldName)
            .toStdString();
    }

    JsonMap args() const
    {
        JsonMap a = JsonMap::object();
        a["isRaw"] = isRaw;
        a["wasTag"] = wasTag;
        a["oldName"] = oldName.toStdString();
        a["oldKey"] = oldKey.toStdString();
        if (becomes) {
            JsonMap c = JsonMap::object();
            c["name"] = becomes->name.toStdString();
            c["description"] = becomes->description.toStdString();
            c["imagePath"] = becomes->imagePath ? JsonMap(becomes->imagePath->toStdString()) : JsonMap();
            c["isTag"] = becomes->isTag;
            c["sortOrder"] = becomes->sortOrder;
            a["becomes"] = c;
        }
        return a;
    }
    // The change an intention records, every argument checked for its kind: Damaged for
    // one missing, of another type or that does not fit (a rename with no new entry or of
    // another kind, a removal of a group, an old key that is not the old name's).
    static CategoryChange of(const LargeWrite::Intent &intent)
    {
        const JsonMap &a = intent.args;
        auto name = [](const JsonMap &m, const char *k) {
            const QString text = QString::fromStdString(LargeWrite::textArgument(m, k));
            if (text != text.trimmed() || text == WareProvider::allGroups)
                throw LargeWrite::Damaged(std::string("the name \"") + k + "\" of an intention is not a name");
            return text;
        };
        CategoryChange c;
        c.isRaw = LargeWrite::flagArgument(a, "isRaw");
        c.wasTag = LargeWrite::flagArgument(a, "wasTag");
        c.oldName = name(a, "oldName");
        c.oldKey = QString::fromStdString(LargeWrite::textArgument(a, "oldKey"));
        if (c.oldKey != (c.wasTag ? QStringLiteral("tag:") : QStringLiteral("group:")) + c.oldName || !keyFits(key(c.oldKey)))
            throw LargeWrite::Damaged("the old key of an intention is not its old name's");
        if (intent.kind == renameKind) {
            const JsonMap &b = LargeWrite::objectArgument(a, "becomes");
            const auto image = b.find("imagePath");
            if (image == b.end() || !(image->is_string() || image->is_null()))
                throw LargeWrite::Damaged("the picture of an intention's new entry is neither a text nor none");
            c.becomes = Category(name(b, "name"), QString::fromStdString(LargeWrite::textArgument(b, "description", true)),
                                 image->is_string() ? std::optional<QString>(QString::fromStdString(image->get<std::string>()))
                                                    : std::nullopt,
                                 LargeWrite::flagArgument(b, "isTag"),
                                 LargeWrite::wholeArgument(b, "sortOrder", std::numeric_limits<std::int64_t>::min(),
                                                           std::numeric_limits<std::int64_t>::max()));
            if (!keyFits(key(c.becomes->storageKey())))
                throw LargeWrite::Damaged("the new name of an intention has no key");
            // A rename keeps the kind: a group stays a group, a tag a tag.
            if (c.becomes->isTag != c.wasTag)
                throw LargeWrite::Damaged("an intention renames a group into a tag or a tag into a group");
        } else if (intent.kind == removeKind) {
            if (!c.wasTag)
                throw LargeWrite::Damaged("an intention removes a group as a tag");
            if (a.contains("becomes"))
                throw LargeWrite::Damaged("an intention that removes a tag names a new entry");
        } else {
            throw LargeWrite::Damaged("an intention of another kind read as a group or tag change");
        }
        return c;
    }

    // What an intention set aside as damaged left half done, as its target says, and how
    // the person finishes it: renaming one of the two names onto the other merges them
    // (saveCategory lets it while the intention lies set aside); a tag is removed again.
    static QString setAside(const std::string &target)
    {
        const QString t = QString::fromStdString(target);
        static const QRegularExpression rename(QStringLiteral("^category:(item|raw):(tag|group):([^\\n]+)\\n([^\\n]+)$"));
        static const QRegularExpression removal(QStringLiteral("^tag-remove:(item|raw):(.+)$"));
        auto noun = [](const QString &of) { return of == QLatin1String("raw") ? QStringLiteral("کالا") : QStringLiteral("آیتم"); };
        if (const auto m = rename.match(t); m.hasMatch()) {
            const QString what = m.captured(2) == QLatin1String("tag") ? QStringLiteral("تگ") : QStringLiteral("دسته");
            const QString a = BidiText::isolate(m.captured(3)), b = BidiText::isolate(m.captured(4));
            return QStringLiteral("یادداشت تغییر نام %1 میان «%2» و «%3» آسیب دیده بود و کنار گذاشته شد؛ ممکن است بخشی از "
                                  "%4‌ها نام «%2» و بخشی نام «%3» را داشته باشند. برای کامل کردن آن، در مدیریت دسته‌بندی‌ها "
                                  "%1 «%2» را به «%3» (یا «%3» را به «%2») تغییر نام دهید؛ برنامه آن دو را یکی می‌کند.")
                .arg(what, a, b, noun(m.captured(1)));
        }
        if (const auto m = removal.match(t); m.hasMatch()) {
            const QString tag = BidiText::isolate(m.captured(2));
            return QStringLiteral("یادداشت حذف تگ «%1» از %2‌ها آسیب دیده بود و کنار گذاشته شد؛ ممکن است این تگ هنوز روی "
                                  "بخشی از %2‌ها باشد. برای کامل کردن آن، در مدیریت دسته‌بندی‌ها تگ «%1» را دوباره حذف کنید.")
                .arg(tag, noun(m.captured(1)));
        }
        return QString();
    }

    QString noun() const { return isRaw ? QStringLiteral("کالا") : QStringLiteral("آیتم"); }
    QString describe() const
    {
        if (!becomes)
            return QStringLiteral("حذف تگ «%1» از %2‌ها").arg(BidiText::isolate(oldName), noun());
        return QStringLiteral("تغییر نام %1 «%2» به «%3»")
            .arg(wasTag ? QStringLiteral("تگ") : QStringLiteral("دسته"), BidiText::isolate(oldName),
                 BidiText::isolate(becomes->name));
    }

    // The records' part: how many records it changes.
    std::size_t writeRecords() const
    {
        if (!wasTag && !becomes)
            throw std::logic_error("a group change with no new group");
        if (!wasTag)
            return isRaw ? renameGroupIn(YurnBoxes::getRawWare(), oldName, becomes->name)
                         : renameGroupIn(YurnBoxes::getItem(), oldName, becomes->name);
        const std::optional<QString> to = becomes ? std::optional<QString>(becomes->name) : std::nullopt;
        return isRaw ? retagIn(YurnBoxes::getRawWare(), oldName, to) : retagIn(YurnBoxes::getItem(), oldName, to);
    }
    // The category box's part: the old entry goes, the new one is stored.
    void writeEntries() const
    {
        auto box = categoryBox(isRaw);
        if (box.containsKey(key(oldKey)) && (!becomes || becomes->storageKey() != oldKey))
            box.deleteKey(key(oldKey));
        if (becomes)
            box.put(key(becomes->storageKey()), std::make_shared<Category>(*becomes));
    }

    // The whole change, its intention recorded first. A failure before anything was
    // written passes on as it is (and this attempt's intention goes, an earlier one's
    // stays); after that, it is PartlyDone.
    void run() const
    {
        LargeWrite intent(kind(), target(), args());
        std::size_t records = 0;
        try {
            records = writeRecords();
        } catch (const yurn::PartialWriteError &e) {
            intent.partlyWritten();
            told(intent, partly(e.written(), e.total(), false, e));
        } catch (...) {
            intent.nothingWritten(); // the first batch failed: an earlier attempt's intention stays
            throw;
        }
        try {
            writeEntries();
        } catch (const std::exception &e) {
            if (records == 0 && categoryBox(isRaw).containsKey(key(oldKey))) {
                intent.nothingWritten();
                throw;
            }
            intent.partlyWritten();
            told(intent, partly(records, records, true, e));
        }
        intent.finish();
    }

    // A change cut part way is told where it stays until the person closes it.
    [[noreturn]] static void told(const LargeWrite &intent, const LargeWrite::PartlyDone &partly)
    {
        intent.tell(partly.title(), partly.told());
        throw partly;
    }

    LargeWrite::PartlyDone partly(std::size_t done, std::size_t total, bool recordsWhole, const std::exception &e) const
    {
        const QString what = describe();
        const QString n = noun();
        const QString left = utils::showCount(qint64(total - done));
        QString told;
        if (recordsWhole) {
            told = becomes ? QStringLiteral("همه %1 %2 به نام «%3» رسید، اما فهرست %4‌ها هنوز کامل نشده است. ")
                                 .arg(utils::showCount(qint64(total)), n, BidiText::isolate(becomes->name),
                                      wasTag ? QStringLiteral("تگ") : QStringLiteral("دسته"))
                           : QStringLiteral("تگ «%1» از همه %2‌ها برداشته شد، اما هنوز در فهرست تگ‌ها هست. ")
                                 .arg(BidiText::isolate(oldName), n);
        } else if (!becomes) {
            told = QStringLiteral("تگ «%1» از %2 از %3 %4 برداشته شد و %5 %4 هنوز آن را دارد. ")
                       .arg(BidiText::isolate(oldName), utils::showCount(qint64(done)), utils::showCount(qint64(total)), n, left);
        } else if (!wasTag) {
            told = QStringLiteral("%1 از %2 %3 به دسته «%4» رفت و %5 %3 هنوز در دسته «%6» است. ")
                       .arg(utils::showCount(qint64(done)), utils::showCount(qint64(total)), n,
                            BidiText::isolate(becomes->name), left, BidiText::isolate(oldName));
        } else {
            told = QStringLiteral("تگ %1 از %2 %3 به «%4» تغییر کرد و %5 %3 هنوز تگ «%6» دارد. ")
                       .arg(utils::showCount(qint64(done)), utils::showCount(qint64(total)), n,
                            BidiText::isolate(becomes->name), left, BidiText::isolate(oldName));
        }
        return LargeWrite::PartlyDone(what + QStringLiteral(" نیمه‌کاره ماند"), told + LargeWrite::howToFinish(),
                                      std::to_string(done) + " of " + std::to_string(total) + " records changed, then: "
                                          + e.what());
    }
};

template <class E>
int countTagIn(const yurn::Box<E> &box, const QString &tag)
{
    int n = 0;
    for (const auto &record : box.values())
        if (record && record->tags && record->tags->contains(tag))
            ++n;
    return n;
}

QStringList groupNames(const QList<Category> &categories)
{
    QStringList out;
    for (const Category &c : categories) {
        if (!c.isTag)
            out.append(c.name);
    }
    return out;
}

} // namespace

WareProvider::WareProvider(QObject *parent) : QObject(parent) {}

QList<Category> WareProvider::getCategories(bool isRaw) const
{
    QList<Category> out;
    for (const auto &c : categoryBox(isRaw).values()) {
        if (c)
            out.append(*c);
    }
    std::sort(out.begin(), out.end(), [](const Category &a, const Category &b) {
        if (a.isTag != b.isTag)
            return !a.isTag;
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return a.name < b.name;
    });
    return out;
}

QStringList WareProvider::itemCategories() const { return groupNames(getCategories(false)); }
QStringList WareProvider::rawWareCategories() const { return groupNames(getCategories(true)); }

QStringList WareProvider::groupList() const
{
    QStringList out = itemCategories();
    for (const QString &name : rawWareCategories()) {
        if (!out.contains(name))
            out.append(name);
    }
    out.removeDuplicates();
    return out;
}

QList<Category> WareProvider::getSliderCategories(bool isRaw) const
{
    QList<Category> tags;
    QList<Category> groups;
    for (const auto &c : categoryBox(isRaw).values()) {
        if (c)
            (c->isTag ? tags : groups).append(*c);
    }
    const QString mode = getSortMode(isRaw);
    auto order = [&](QList<Category> &list) {
        if (mode == QLatin1String("name"))
            std::sort(list.begin(), list.end(), [](const Category &a, const Category &b) { return a.name < b.name; });
        else if (mode == QLatin1String("nameDesc"))
            std::sort(list.begin(), list.end(), [](const Category &a, const Category &b) { return a.name > b.name; });
        else
            std::sort(list.begin(), list.end(),
                      [](const Category &a, const Category &b) { return a.sortOrder < b.sortOrder; });
    };
    order(tags);
    order(groups);
    return tags + groups;
}

QString WareProvider::getDisplayMode(bool isRaw) const
{
    const yurn::Value v = YurnBoxes::getCategorySettings().get(displayKey(isRaw));
    return v.isString() ? QString::fromStdString(v.asString()) : QStringLiteral("simple");
}

QString WareProvider::getSortMode(bool isRaw) const
{
    const yurn::Value v = YurnBoxes::getCategorySettings().get(sortKey(isRaw));
    return v.isString() ? QString::fromStdString(v.asString()) : QStringLiteral("manual");
}

void WareProvider::setDisplayMode(const QString &mode, bool isRaw)
{
    YurnBoxes::getCategorySettings().put(displayKey(isRaw), yurn::Value(mode.toStdString()));
    emit changed();
}

void WareProvider::setSortMode(const QString &mode, bool isRaw)
{
    YurnBoxes::getCategorySettings().put(sortKey(isRaw), yurn::Value(mode.toStdString()));
    emit changed();
}

void WareProvider::loadCategories()
{
    auto itemBox = categoryBox(false);
    for (const auto &item : YurnBoxes::getItem().values()) {
        if (!item)
            continue;
        addGroupIfMissing(itemBox, item->category);
        if (item->tags) {
            for (const QString &tag : *item->tags)
                addTagIfMissing(itemBox, tag);
        }
    }
    putDefaultGroupIfNone(itemBox);

    auto rawBox = categoryBox(true);
    for (const auto &ware : YurnBoxes::getRawWare().values()) {
        if (ware)
            addGroupIfMissing(rawBox, ware->category);
    }
    putDefaultGroupIfNone(rawBox);

    QTimer::singleShot(0, this, [this] { emit changed(); });
}

bool WareProvider::saveCategory(Category category, bool isRaw, const std::optional<QString> &previousKey)
{
    const QString name = category.name.trimmed();
    if (name.isEmpty() || name == allGroups)
        return false;
    category.name = name;
    const QString newKey = category.storageKey();
    if (!keyFits(key(newKey)))
        return false;
    auto box = categoryBox(isRaw);
    const bool renaming = previousKey && *previousKey != newKey && box.containsKey(key(*previousKey));
    // A rename keeps the kind: a group never becomes a tag, nor a tag a group.
    if (renaming) {
        if (const auto old = box.get(key(*previousKey)); old && old->isTag != category.isTag)
            return false;
    }
    if (box.containsKey(key(newKey)) && previousKey != newKey) {
        // Taken, unless a rename between these two names was cut part way (a crash, a
        // full disk): renaming again, or back, then merges the two and finishes it.
        const auto old = renaming ? box.get(key(*previousKey)) : nullptr;
        // So is one whose intention was set aside as damaged: the rename is its way out.
        const std::string target = old ? CategoryChange::renameTarget(isRaw, old->isTag, old->name, name) : std::string();
        if (!old || !(LargeWrite::isRecorded(CategoryChange::renameKind, target)
                      || LargeWrite::isSetAside(CategoryChange::renameKind, target)))
            return false;
    }

    if (renaming) {
        const auto old = box.get(key(*previousKey));
        if (old) {
            CategoryChange change;
            change.isRaw = isRaw;
            change.wasTag = old->isTag;
            change.oldName = old->name;
            change.oldKey = *previousKey;
            change.becomes = category;
            try {
                change.run();
            } catch (const LargeWrite::PartlyDone &) {
                // Part of it is stored already: the lists show the group the records that
                // moved now name, so the rename can be run again onto it or back.
                try {
                    loadCategories();
                } catch (const std::exception &e) {
                    ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("WareProvider - cut rename list error")});
                }
                emit changed();
                throw;
            }
            if (!old->isTag) {
                QString &selected = isRaw ? selectedRawWareGroup : selectedItemGroup;
                if (selected == old->name)
                    selected = name;
            }
            emit changed();
            return true;
        }
    }
    box.put(key(newKey), std::make_shared<Category>(category));
    emit changed();
    return true;
}

void WareProvider::reorderCategory(int oldIndex, int newIndex, bool isRaw, bool isTag)
{
    QList<Category> list;
    for (const Category &c : getCategories(isRaw)) {
        if (c.isTag == isTag)
            list.append(c);
    }
    if (oldIndex < 0 || oldIndex >= list.size())
        return;
    Category moved = list.takeAt(oldIndex);
    list.insert(std::clamp<qsizetype>(newIndex, 0, list.size()), moved);
    auto box = categoryBox(isRaw);
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto entry = std::make_shared<Category>(list.at(i));
        entry->sortOrder = i;
        box.put(key(entry->storageKey()), entry);
    }
    emit changed();
}

bool WareProvider::removeCategory(const Category &category, bool isRaw)
{
    if (!category.isTag && groupInUse(category.name, isRaw))
        return false;
    // A deleted tag leaves the records too, so it does not come back at the next start.
    if (category.isTag) {
        CategoryChange change;
        change.isRaw = isRaw;
        change.wasTag = true;
        change.oldName = category.name;
        change.oldKey = category.storageKey();
        try {
            change.run();
        } catch (const LargeWrite::PartlyDone &) {
            emit changed();
            throw;
        }
    } else {
        categoryBox(isRaw).deleteKey(key(category.storageKey()));
    }
    emit changed();
    return true;
}

std::map<std::string, LargeWrite::Kind> WareProvider::largeWriteKinds()
{
    const LargeWrite::Kind kind{
        [](const LargeWrite::Intent &i) { return CategoryChange::of(i).describe(); },
        [](const LargeWrite::Intent &i) {
            const CategoryChange change = CategoryChange::of(i);
            change.writeRecords();
            change.writeEntries();
            return QString();
        },
        &CategoryChange::setAside};
    return {{CategoryChange::renameKind, kind}, {CategoryChange::removeKind, kind}};
}

int WareProvider::tagUsers(const QString &tag, bool isRaw) const
{
    return isRaw ? countTagIn(YurnBoxes::getRawWare(), tag) : countTagIn(YurnBoxes::getItem(), tag);
}

int WareProvider::groupUsers(const QString &group, bool isRaw) const
{
    int n = 0;
    if (isRaw) {
        for (const auto &w : YurnBoxes::getRawWare().values())
            n += (w && w->category == group) ? 1 : 0;
    } else {
        for (const auto &i : YurnBoxes::getItem().values())
            n += (i && i->category == group) ? 1 : 0;
    }
    return n;
}

void WareProvider::updateTagList(const QStringList &tags, bool isRaw)
{
    auto box = categoryBox(isRaw);
    for (const QString &tag : tags)
        addTagIfMissing(box, tag);
    emit changed();
}

void WareProvider::addGroup(const QString &name, bool isRaw)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    if (!keyFits(groupKey(trimmed)) || findCategory(trimmed, isRaw))
        return;
    const auto count = std::int64_t(categoryBox(isRaw).length());
    saveCategory(Category(trimmed, QString(), std::nullopt, false, count), isRaw);
}

std::optional<Category> WareProvider::findCategory(const QString &name, bool isRaw) const
{
    const auto c = categoryBox(isRaw).get(groupKey(name));
    if (!c)
        return std::nullopt;
    return *c;
}

void WareProvider::updateSelectedGroup(const QString &name, bool isRaw)
{
    (isRaw ? selectedRawWareGroup : selectedItemGroup) = name;
    emit changed();
}
