#pragma once

#include "common/widgets/custom_alert.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class CustomDateRangePicker;
class DropListModel;
class QLabel;

// Bulk removal of old records: a kind of data, an operation (deletion) and a Jalali
// date range (the whole of its first and last day). The chosen range is shown; the
// deletion asks first, naming how many records of which kind and what range it will
// remove, and reports how many it removed, or the failure.
class StorageManageScreen : public QWidget {
    Q_OBJECT
public:
    explicit StorageManageScreen(QWidget *parent = nullptr);

    void setKind(const QString &kind) { m_kind = kind; }
    const QString &kind() const { return m_kind; }
    // The range as chosen days: from the first day's midnight to the midnight after the last day.
    void setRange(const QDate &first, const QDate &last);
    const std::optional<QDateTime> &start() const { return m_start; }
    const std::optional<QDateTime> &end() const { return m_end; }

    // The button: asks for confirmation when there is something to delete.
    void operationButtonFunc();
    CustomAlert *confirmation() const { return m_confirm; }

    static QString rangeText(const QDate &first, const QDate &last);
    static QString confirmationText(int count, const QString &kind, const QDate &first, const QDate &last);
    DropListModel *kindChoice() const { return m_kindChoice; }
    QLabel *rangeLabel() const { return m_rangeText; }
    static QString resultText(int count);

private:
    void runDeletion();

    QString m_kind = QStringLiteral("سفارش‌ها");
    QString m_operation = QStringLiteral("حذف");
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    QPointer<CustomAlert> m_confirm;
    DropListModel *m_kindChoice = nullptr;
    QLabel *m_rangeText = nullptr;
};
