#pragma once

#include "common/widgets/custom_alert.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class CustomDateRangePicker;

// Bulk removal of old records: a kind of data, an operation (deletion) and a Jalali
// date range. The deletion asks first, naming how many records it will remove, and
// reports how many it removed.
class StorageManageScreen : public QWidget {
    Q_OBJECT
public:
    explicit StorageManageScreen(QWidget *parent = nullptr);

    void setKind(const QString &kind) { m_kind = kind; }
    const QString &kind() const { return m_kind; }
    // The range as chosen days: from the start day's midnight to the end day's midnight.
    void setRange(const QDate &first, const QDate &last);
    const std::optional<QDateTime> &start() const { return m_start; }
    const std::optional<QDateTime> &end() const { return m_end; }

    // The button: asks for confirmation when there is something to delete.
    void operationButtonFunc();
    CustomAlert *confirmation() const { return m_confirm; }

    static QString confirmationText(int count);
    static QString resultText(int count);

private:
    void runDeletion();

    QString m_kind = QStringLiteral("سفارش ها");
    QString m_operation = QStringLiteral("حذف");
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    QPointer<CustomAlert> m_confirm;
};
