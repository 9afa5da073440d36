#include "waiter_app/services/waiter_notices.h"

#include "constants/user_notices.h"
#include "constants/utils.h"
#include "services/lan/pack_tools.h"

WaiterNotices::WaiterNotices(QObject *context, QObject *parent) : QObject(parent), m_context(context) {}

QString WaiterNotices::countText(const QString &many, int count) { return many.arg(utils::showCount(count)); }

void WaiterNotices::tell(const QString &kind, const QString &orderId, const QString &alone, const QString &many, SnackType type)
{
    Run &run = m_runs[kind];
    if (run.standing.hasExpired())
        run.orders.clear();
    run.orders.insert(orderId);
    run.alone = alone;
    run.many = many;
    run.type = type;
    run.due = true;
    run.standing.setRemainingTime(standMs);
    if (m_showScheduled)
        return;
    m_showScheduled = true;
    QMetaObject::invokeMethod(this, &WaiterNotices::show, Qt::QueuedConnection);
}

void WaiterNotices::show()
{
    m_showScheduled = false;
    if (!m_context)
        return;
    for (auto it = m_runs.begin(); it != m_runs.end(); ++it) {
        Run &run = it.value();
        if (!run.due)
            continue;
        run.due = false;
        const int count = int(run.orders.size());
        UserMessages::showNotice(m_context, it.key(), count == 1 ? run.alone : countText(run.many, count), run.type);
    }
}

QString WaiterNotices::refusedManyText(const QString &reason)
{
    return QStringLiteral("%1 سفارش توسط صندوق پذیرفته نشد: ") + PackTools::refusalReason(reason);
}
