/*
 * Turns the customer box into the rows of a Qt list model. A change of the box, the provider, the
 * search text or the sort label leads to reload(), which reads all records and filters, sorts and
 * perhaps reverses them within one model reset. The marks and the shown customer are copies held
 * apart from the rows and compared by id, so they outlast a reload even when the search hides
 * their rows. Changes to them repaint through dataChanged and are announced by their own signals.
 */
#include "screens/customer_screen/services/customer_list_model.h"

#include <algorithm>

#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "screens/customer_screen/services/customer_tools.h"
#include "screens/home_screen/services/box_watcher.h"
#include "services/yurn_boxes.h"

CustomerListModel::CustomerListModel(QObject *parent) : QAbstractListModel(parent), m_watcher(new BoxWatcher(this))
{
    // If the box is closed at this point it is not watched later either, and the reload below
    // leaves the list empty.
    if (YurnBoxes::isOpen(YurnBoxes::customerDb))
        m_watcher->watch(YurnBoxes::getCustomers());
    connect(m_watcher, &BoxWatcher::changed, this, &CustomerListModel::reload);
    // The invert box of the lists' sort menus turns this list around too.
    connect(&AppProviders::value(), &ValueProvider::changed, this, &CustomerListModel::reload);
    reload();
}

int CustomerListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant CustomerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const User &c = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return c.fullName();
    case UserIdRole:
        return c.userId;
    case NickNameRole:
        return c.nickName.value_or(QString());
    case SelectedRole:
        return isSelected(index.row());
    case NumberRole:
        // The number is the place in the present order, counted from 1, and not part of the
        // record: the same customer gets another number after a new sort.
        return utils::toPersianDigits(QString::number(index.row() + 1));
    case PhoneRole:
        return utils::showPhones({c.phone.value_or(QString())});
    case DateRole:
        return CustomerTools::dateWords(c.createDate);
    default:
        return {};
    }
}

void CustomerListModel::reload()
{
    QList<User> all;
    if (YurnBoxes::isOpen(YurnBoxes::customerDb)) {
        for (const auto &c : YurnBoxes::getCustomers().values())
            if (c)
                all.append(*c);
    }
    beginResetModel();
    m_rows = CustomerTools::filterList(all, m_search, m_sort);
    // Reversing after the sort turns ties around as well: scores A 9, B 7, C 7 become C, B, A.
    if (AppProviders::value().invertSort())
        std::reverse(m_rows.begin(), m_rows.end());
    endResetModel();
}

void CustomerListModel::setSearch(const std::optional<QString> &search)
{
    m_search = search;
    reload();
}

void CustomerListModel::setSort(const QString &sort)
{
    m_sort = sort;
    reload();
}

bool CustomerListModel::isMarked(const QString &userId) const
{
    return std::any_of(m_marks.begin(), m_marks.end(), [&](const User &u) { return u.userId == userId; });
}

void CustomerListModel::selectionTouched()
{
    // An empty list has no last row to name, so nothing is emitted for it.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
}

void CustomerListModel::selectionTouched(const QStringList &ids)
{
    // Row by row: the view repaints those rows only.
    for (int r = 0; r < m_rows.size(); ++r)
        if (ids.contains(m_rows.at(r).userId))
            emit dataChanged(index(r), index(r), {SelectedRole});
}

void CustomerListModel::clearMarks()
{
    m_marks.clear();
    selectionTouched();
    emit marksChanged();
}

void CustomerListModel::longPress(int row)
{
    // A long press only adds a mark. Taking one away is left to tap(), so holding a marked row
    // changes nothing.
    if (row < 0 || row >= m_rows.size() || isMarked(m_rows.at(row).userId))
        return;
    m_marks.append(m_rows.at(row));
    selectionTouched({m_rows.at(row).userId});
    emit marksChanged();
}

CustomerListModel::Tap CustomerListModel::tap(int row, bool picker)
{
    // The row must be a valid one; unlike longPress() there is no range check here.
    const User &c = m_rows.at(row);
    // Any mark at all turns taps into toggles, in picker mode too. Removing the last mark still
    // gives `toggled`; only the next tap picks or shows.
    if (!m_marks.isEmpty()) {
        if (isMarked(c.userId))
            m_marks.removeIf([&](const User &u) { return u.userId == c.userId; });
        else
            m_marks.append(c);
        selectionTouched({c.userId});
        emit marksChanged();
        return Tap::toggled;
    }
    if (picker)
        return Tap::picked;
    setShownCustomer(c);
    return Tap::shown;
}

void CustomerListModel::setShownCustomer(const std::optional<User> &customer)
{
    // The old id is noted before m_shown is overwritten, so both the row losing the highlight and
    // the one gaining it repaint. The ids may be equal or hidden by the search; each matching row
    // is still announced once.
    QStringList touched;
    if (m_shown)
        touched << m_shown->userId;
    if (customer)
        touched << customer->userId;
    m_shown = customer;
    selectionTouched(touched);
    emit shownChanged();
}

bool CustomerListModel::isSelected(int row) const
{
    const QString &id = m_rows.at(row).userId;
    return isMarked(id) || (m_shown && m_shown->userId == id);
}

int CustomerListModel::deleteMarked()
{
    const QList<User> marked = m_marks;
    // Marks hidden by the present search are deleted too. If this call throws, the lines below do
    // not run and the marks stay.
    const int n = CustomerTools::deleteCustomers(marked);
    m_marks.clear();
    selectionTouched();
    emit marksChanged();
    return n;
}

QString CustomerListModel::deleteQuestion()
{
    return QStringLiteral("آیا مطمئن هستید که می‌خواهید ") + QStringLiteral("آیتم‌های انتخاب‌شده")
        + QStringLiteral(" را حذف کنید؟");
}

QString CustomerListModel::deletedMessage(int count)
{
    return QStringLiteral(" %1 ").arg(count) + QStringLiteral("آیتم‌های انتخاب‌شده") + QStringLiteral(" حذف شده");
}
