#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

#include "models/user.h"

class BoxWatcher;

// The customer list's state over "customer_db": the search text and sort label, the
// shown rows, the customers marked for deletion (in the order of marking) and the
// customer whose details are shown. It reloads whenever the box changes.
class CustomerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // DisplayRole is the full name. The row texts are ready to show: the row number and
    // the phone in Persian digits, the registration date in words.
    enum Roles {
        UserIdRole = Qt::UserRole + 1,
        NickNameRole,
        SelectedRole,
        NumberRole = Qt::UserRole + 40,
        PhoneRole,
        DateRole,
    };

    explicit CustomerListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<User> &shownCustomers() const { return m_rows; }
    const User &customerAt(int row) const { return m_rows.at(row); }

    const std::optional<QString> &search() const { return m_search; }
    void setSearch(const std::optional<QString> &search);
    const QString &sort() const { return m_sort; }
    void setSort(const QString &sort);

    // Marks.
    const QList<User> &marks() const { return m_marks; }
    bool isMarked(const QString &userId) const;
    void clearMarks();
    // A long press: marks the row's customer unless it is already marked.
    void longPress(int row);

    // A tap: with marks it toggles the row's mark; otherwise in picker mode it picks, else
    // it shows the customer.
    enum class Tap { toggled, picked, shown };
    Tap tap(int row, bool picker);

    const std::optional<User> &shownCustomer() const { return m_shown; }
    void setShownCustomer(const std::optional<User> &customer);
    bool isSelected(int row) const;

    // Deletes the marked customers and empties the marks; gives the number deleted.
    // Throws when a write fails.
    int deleteMarked();
    static QString deleteQuestion();
    static QString deletedMessage(int count);

    void reload();

signals:
    void marksChanged();
    void shownChanged();

private:
    // The marks or the shown customer changed: the rows repaint, nothing is laid out again.
    void selectionTouched();
    void selectionTouched(const QStringList &ids);

    std::optional<QString> m_search;
    QString m_sort = QStringLiteral("تاریخ ویرایش");
    QList<User> m_rows;
    QList<User> m_marks;
    std::optional<User> m_shown;
    BoxWatcher *m_watcher;
};
