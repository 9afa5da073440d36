#include "screens/category_management_screen/category_manager.h"

#include <exception>

#include "providers/ware_provider.h"
#include "services/yurn_boxes.h"
#include "constants/utils.h"
#include "constants/bidi_text.h"

CategoryManager::CategoryManager(WareProvider &provider, bool isRaw) : m_provider(provider), m_isRaw(isRaw) {}

QList<Category> CategoryManager::section(bool showTags) const
{
    QList<Category> out;
    try {
        for (const Category &c : m_provider.getCategories(m_isRaw))
            if (c.isTag == showTags)
                out.append(c);
    } catch (const std::exception &) {
        // A category box that cannot be read shows as empty; nothing is written from here.
    }
    return out;
}

CategoryManager::Outcome CategoryManager::save(const std::optional<Category> &edited, bool isTag, const Form &form,
                                               QString *error)
{
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        return Outcome::NameMissing;
    try {
        const auto box = m_isRaw ? YurnBoxes::getRawWareCategoriesBox() : YurnBoxes::getItemCategoriesBox();
        Category category(name.left(maxNameLength), form.description.trimmed(), form.imagePath,
                          edited ? edited->isTag : isTag,
                          edited ? edited->sortOrder : std::int64_t(box.length()));
        const std::optional<QString> previousKey = edited ? std::optional<QString>(edited->storageKey()) : std::nullopt;
        return m_provider.saveCategory(category, m_isRaw, previousKey) ? Outcome::Done : Outcome::Refused;
    } catch (const LargeWrite::PartlyDone &e) {
        m_partlyDone = {e.title(), e.told()};
        if (error)
            *error = QString::fromUtf8(e.what());
        return Outcome::PartlyDone;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return Outcome::Failed;
    }
}

CategoryManager::Outcome CategoryManager::remove(const Category &category, QString *error)
{
    try {
        return m_provider.removeCategory(category, m_isRaw) ? Outcome::Done : Outcome::InUse;
    } catch (const LargeWrite::PartlyDone &e) {
        m_partlyDone = {e.title(), e.told()};
        if (error)
            *error = QString::fromUtf8(e.what());
        return Outcome::PartlyDone;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return Outcome::Failed;
    }
}

QString CategoryManager::removeQuestion(const Category &category) const
{
    if (category.isTag) {
        const int users = m_provider.tagUsers(category.name, m_isRaw);
        if (users == 0)
            return QStringLiteral("تگ «%1» حذف شود؟").arg(BidiText::isolate(category.name));
        return QStringLiteral("تگ «%1» از %2 %3 برداشته می‌شود. حذف شود؟")
            .arg(BidiText::isolate(category.name), utils::showCount(users), m_isRaw ? QStringLiteral("کالا") : QStringLiteral("آیتم"));
    }
    return QStringLiteral("دسته «%1» حذف شود؟").arg(BidiText::isolate(category.name));
}

QString CategoryManager::removeBlocker(const Category &category) const
{
    if (category.isTag || m_provider.groupUsers(category.name, m_isRaw) <= 0)
        return {};
    return inUseMessage(category);
}

QString CategoryManager::inUseMessage(const Category &category) const
{
    const int users = m_provider.groupUsers(category.name, m_isRaw);
    if (users <= 0)
        return message(Outcome::InUse);
    return message(Outcome::InUse) + QStringLiteral(" %1 %2 از این گروه استفاده می‌کنند.")
                                         .arg(utils::showCount(users), m_isRaw ? QStringLiteral("کالا") : QStringLiteral("آیتم"));
}

CategoryManager::Outcome CategoryManager::move(bool showTags, int from, int qtDestination, QString *error)
{
    try {
        m_provider.reorderCategory(from, placeWithoutMoved(from, qtDestination), m_isRaw, showTags);
        return Outcome::Done;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return Outcome::Failed;
    }
}

QString CategoryManager::message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return {};
    case Outcome::NameMissing:
        return QStringLiteral("نام را وارد کنید");
    case Outcome::Refused:
        return QStringLiteral("این نام قبلاً ثبت شده یا معتبر نیست.");
    case Outcome::InUse:
        return QStringLiteral("ابتدا این مورد را از موارد مرتبط حذف کنید.");
    case Outcome::Failed:
        return QStringLiteral("ذخیره انجام نشد");
    case Outcome::PartlyDone:
        return QStringLiteral("کار نیمه‌کاره ماند");
    }
    return {};
}

int CategoryManager::placeWithoutMoved(int from, int qtDestination)
{
    return qtDestination > from ? qtDestination - 1 : qtDestination;
}
