/*
 * Keeps the marks and the highlight of a list by record id and looks up rows only when a view must
 * repaint. Rows change with each search or sort, so ids are what lets the marks survive a model
 * reset. Each change updates the state first and signals afterwards, so listeners read the new
 * values.
 */
#include "screens/items_screen/services/record_list_model.h"

int RecordListModel::rowOf(const QString &id) const
{
    // Searches the shown rows only, so a marked record hidden by a search gives -1 and
    // notifyMarks() then has nothing to repaint.
    for (int r = 0; r < rowCount(); ++r)
        if (idAt(r) == id)
            return r;
    return -1;
}

bool RecordListModel::addToSelection(const QString &id)
{
    if (id.isEmpty() || m_selection.contains(id))
        return false;
    m_selection.append(id);
    notifyMarks(id);
    emit selectionChanged();
    return true;
}

void RecordListModel::toggleSelection(const QString &id)
{
    if (m_selection.removeOne(id)) {
        notifyMarks(id);
        emit selectionChanged();
    } else {
        addToSelection(id);
    }
}

void RecordListModel::clearSelection()
{
    if (m_selection.isEmpty())
        return;
    // The ids are copied because the marks must be gone before the rows are announced; a view
    // reads data() again in response.
    const QStringList was = m_selection;
    m_selection.clear();
    for (const QString &id : was)
        notifyMarks(id);
    emit selectionChanged();
}

void RecordListModel::setHighlighted(const QString &id)
{
    if (id == m_highlighted)
        return;
    const QString was = m_highlighted;
    m_highlighted = id;
    notifyMarks(was);
    notifyMarks(id);
    emit highlightChanged();
}

void RecordListModel::notifyMarks(const QString &id)
{
    const int row = id.isEmpty() ? -1 : rowOf(id);
    if (row >= 0)
        emit dataChanged(index(row), index(row), {SelectedRole, HighlightedRole});
}

// Sends no dataChanged, because the typed model resets itself right afterwards. Its signals
// therefore arrive while the old rows are still shown.
void RecordListModel::pruneGone(const std::function<bool(const QString &)> &exists)
{
    const qsizetype before = m_selection.size();
    m_selection.removeIf([&](const QString &id) { return !exists(id); });
    if (m_selection.size() != before)
        emit selectionChanged();
    if (!m_highlighted.isEmpty() && !exists(m_highlighted)) {
        m_highlighted.clear();
        emit highlightChanged();
    }
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QString id = idAt(index.row());
    switch (role) {
    case IdRole: return id;
    case SelectedRole: return m_selection.contains(id);
    case HighlightedRole: return !m_highlighted.isEmpty() && id == m_highlighted;
    default: return {};
    }
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return {{IdRole, "id"}, {SelectedRole, "selected"}, {HighlightedRole, "highlighted"}};
}
