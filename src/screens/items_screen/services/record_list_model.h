#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "registry/yurn.h"
#include "screens/items_screen/services/list_index.h"
#include "qt_executor.h"

// The shown records of a list screen as a model, with the marks and the highlighted
// record kept by record id: they follow their records through searches, sorts and box
// changes, and a record that leaves the box leaves them too.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { IdRole = Qt::UserRole + 1, SelectedRole, HighlightedRole, RecordRole };

    explicit RecordListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    virtual QString idAt(int row) const = 0;
    // The row of a shown record, or -1.
    int rowOf(const QString &id) const;
    // Records in the box (not only the shown ones).
    virtual int totalCount() const = 0;

    // Marks, in the order they were made.
    const QStringList &selection() const { return m_selection; }
    bool isSelected(const QString &id) const { return m_selection.contains(id); }
    // Adds a mark (long press); false when it was there.
    bool addToSelection(const QString &id);
    // Adds or removes a mark (tap while marking).
    void toggleSelection(const QString &id);
    void clearSelection();

    QString highlighted() const { return m_highlighted; }
    void setHighlighted(const QString &id);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void selectionChanged();
    void highlightChanged();
    // The shown list was worked out again.
    void refreshed();

protected:
    // Drops marks and the highlight of records no longer in the box.
    void pruneGone(const std::function<bool(const QString &)> &exists);
    void notifyMarks(const QString &id);

private:
    QStringList m_selection;
    QString m_highlighted;
};

// The model of one record type over its box.
template <class R>
class TypedListModel : public RecordListModel {
public:
    using Ref = std::shared_ptr<R>;

    explicit TypedListModel(QObject *parent = nullptr) : RecordListModel(parent) {}

    // Reads the whole box and follows its changes one key at a time.
    void attach(yurn::Box<R> box)
    {
        m_box = box;
        m_index.rebuild(box.values());
        m_watch.reset(new BoxListenableObject(box));
        QObject::connect(m_watch.get(), &BoxListenableObject::keyChanged, this,
                         [this](const QString &key, bool removed) { boxChanged(key, removed); });
        refresh();
    }
    // Lists the given records (in key order) without a box.
    void setRecords(const std::vector<Ref> &records)
    {
        m_index.rebuild(records);
        refresh();
    }

    const ListQuery &query() const { return m_query; }
    void setQuery(const ListQuery &query)
    {
        m_query = query;
        refresh();
    }

    // Works the shown list out again (one model reset).
    void refresh()
    {
        beginResetModel();
        m_shown = m_index.query(m_query);
        endResetModel();
        emit refreshed();
    }

    const std::vector<Ref> &shown() const { return m_shown; }
    Ref recordAt(int row) const { return row >= 0 && row < int(m_shown.size()) ? m_shown[row] : nullptr; }
    Ref find(const QString &id) const { return m_index.find(id); }
    std::vector<Ref> all() const { return m_index.all(); }
    const ListIndex<R> &listIndex() const { return m_index; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    QString idAt(int row) const override
    {
        const Ref r = recordAt(row);
        return r ? ListTraits<R>::id(*r) : QString();
    }
    int totalCount() const override { return int(m_index.size()); }

private:
    void boxChanged(const QString &key, bool removed)
    {
        if (removed) {
            m_index.remove(key);
        } else if (m_box) {
            Ref r = m_box.get(key.toStdString());
            if (r && ListTraits<R>::id(*r) == key)
                m_index.upsert(r);
            else // stored under a key other than its id: read everything again
                m_index.rebuild(m_box.values());
        }
        pruneGone([this](const QString &id) { return m_index.find(id) != nullptr; });
        refresh();
    }

    yurn::Box<R> m_box;
    std::unique_ptr<BoxListenableObject> m_watch;
    ListIndex<R> m_index;
    ListQuery m_query;
    std::vector<Ref> m_shown;
};

using ItemListModel = TypedListModel<Item>;
using WareListModel = TypedListModel<RawWare>;
