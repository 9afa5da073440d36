#pragma once

// What the link tells the waiter about the device's orders, as notices over the window.
// A burst is told as one notice: the orders of one kind of news (confirmed, deleted at
// the till, refused for one reason, ...) told while its notice still stands are counted in
// it ("۴۶ سفارش حذف شد"), and each newer notice replaces the one of its kind still shown
// or waiting (UserMessages::showNotice), so no notice waits behind older news. The news
// of one turn of the event loop is shown once, when that turn's answers have all been
// read. A refusal is a kind of its own and is always shown.

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include "constants/enums.h"
#include "models/order.h"

class WaiterNotices : public QObject {
    Q_OBJECT
public:
    // The notices show over `context`'s window.
    explicit WaiterNotices(QObject *context, QObject *parent = nullptr);

    // As long as a notice stands: news of its kind told within it is counted in it.
    static constexpr int standMs = 4000;

    // News of the order `orderId` (empty: news of the link itself). `alone`: its notice
    // when it is the only order of its kind told; `many`: the notice of several, with
    // "%1" for their count.
    void tell(const QString &kind, const QString &orderId, const QString &alone, const QString &many, SnackType type);

    static QString confirmedManyText() { return QStringLiteral("%1 سفارش تایید شد"); }
    static QString deletedManyText() { return QStringLiteral("%1 سفارش حذف شد"); }
    static QString changedManyText() { return QStringLiteral("%1 سفارش در صندوق ویرایش شد"); }
    // Several orders refused for `reason` (PackTools::refusalReason).
    static QString refusedManyText(const QString &reason);
    static QString storedAfterDeleteManyText()
    {
        return QStringLiteral("صندوق %1 سفارش را ثبت کرد که روی این دستگاه حذف کرده بودید؛ دوباره نشان داده شدند. دوباره ثبتشان نکنید");
    }
    static QString awaitedManyText() { return QStringLiteral("%1 سفارش ارسال شد؛ در انتظار تایید صندوق"); }
    // "۱۲ سفارش تایید شد": the count in Persian digits, grouped.
    static QString countText(const QString &many, int count);

private:
    void show();

    struct Run {
        QSet<QString> orders; // told in this run
        QString alone;
        QString many;
        SnackType type = SnackType::normal;
        QDeadlineTimer standing; // the run ends when its notice has gone
        bool due = false;        // news not shown yet
    };
    QPointer<QObject> m_context;
    QHash<QString, Run> m_runs; // by kind
    bool m_showScheduled = false;
};
