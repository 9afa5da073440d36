// The rows of the restore preview: each kind's title and lines, the date "only newer"
// compares, and the choices, the same whether the backup was read as a stream (rows kept
// small, texts made when asked for) or held whole.
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include "../shell_fixture.h"
#include "backup_test_support.h"
#include "common/time/jalali_tools.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/backup_screen/services/restore_selection.h"
#include "services/yurn_boxes.h"

using namespace backup_test;

namespace {

class RestoreRowsTest : public shell_test::ShellTest {
protected:
    // The selection of a backup file holding the container, read as the screen reads it.
    void preview(const DB &db, RestoreSelection &selection)
    {
        const QString file = dir.filePath(QStringLiteral("rows.json"));
        writeFile(file, db.toJson().toUtf8());
        const auto p = RestoreSelection::readPreview(file);
        ASSERT_TRUE(p->ok) << p->detail.toStdString();
        ASSERT_TRUE(p->source.has_value());
        selection.setPreview(std::move(*p));
    }
};

QString shown(const DateTime &d) { return JalaliTools::formatDateTime(DateTimes::toQDateTime(d).toLocalTime()); }

const DateTime kLocal = DateTimes::local(2025, 3, 21, 14, 5, 7);
const DateTime kUtc = DateTimes::fromMicros(DateTimes::micros(DateTimes::local(2024, 11, 2, 23, 40)), true);

struct Case {
    const char *name;
    RestoreSelection::Kind kind;
    std::function<void(DB &)> add;
    QString title;
    QString line1;
    QString line2;
    std::optional<DateTime> date;
};

QList<Case> cases()
{
    QList<Case> out;
    out.append({"ware", RestoreSelection::wares,
                [](DB &db) {
                    RawWare w;
                    w.wareId = QStringLiteral("w1");
                    w.wareName = QStringLiteral("شیر");
                    w.cost = 125000;
                    w.modifiedDate = kLocal;
                    db.wares.append(w);
                },
                QStringLiteral("شیر"), QStringLiteral("قیمت: ۱۲۵,۰۰۰"), QStringLiteral("آخرین ویرایش: ") + shown(kLocal),
                kLocal});
    out.append({"item in UTC", RestoreSelection::items,
                [](DB &db) {
                    Item i;
                    i.itemId = QStringLiteral("i1");
                    i.itemName = QStringLiteral("لاته");
                    i.sale = 98500.5;
                    i.modifiedDate = kUtc;
                    db.items.append(i);
                },
                QStringLiteral("لاته"), QStringLiteral("قیمت: ۹۸,۵۰۰"), QStringLiteral("آخرین ویرایش: ") + shown(kUtc), kUtc});
    out.append({"customer with phones", RestoreSelection::customers,
                [](DB &db) {
                    User u;
                    u.userId = QStringLiteral("u1");
                    u.name = QStringLiteral("مینا");
                    u.lastName = QStringLiteral("رضایی");
                    u.phone = QStringLiteral("09121234567");
                    u.phoneNumbers = QStringList{QStringLiteral("021 5555"), QStringLiteral(" ")};
                    u.modifiedDate = kLocal;
                    db.customers = QList<User>{u};
                },
                QStringLiteral("مینا رضایی"),
                QStringLiteral("تلفن: \u2066۰۹۱۲۱۲۳۴۵۶۷\u2069 - \u2066۰۲۱ ۵۵۵۵\u2069"),
                QStringLiteral("آخرین ویرایش: ") + shown(kLocal), kLocal});
    out.append({"customer without phones", RestoreSelection::customers,
                [](DB &db) {
                    User u;
                    u.userId = QStringLiteral("u2");
                    u.name = QStringLiteral("علی");
                    u.modifiedDate = kUtc;
                    db.customers = QList<User>{u};
                },
                QStringLiteral("علی "), QStringLiteral("تلفن: "), QStringLiteral("آخرین ویرایش: ") + shown(kUtc), kUtc});
    out.append({"bill", RestoreSelection::bills,
                [](DB &db) {
                    Bill b;
                    b.billId = QStringLiteral("b1");
                    b.billNumber = 1204;
                    b.modifiedDate = kLocal;
                    Payment p;
                    p.method = QStringLiteral("cash");
                    p.amount = 30000;
                    b.payments = {p};
                    db.bills.append(b);
                },
                QStringLiteral("فاکتور ۱۲۰۴"),
                QStringLiteral("تاریخ: ") + JalaliTools::formatWords(DateTimes::toQDateTime(kLocal).toLocalTime().date()),
                QStringLiteral("مبلغ: -۳۰,۰۰۰"), kLocal});
    out.append({"bill without number", RestoreSelection::bills,
                [](DB &db) {
                    Bill b;
                    b.billId = QStringLiteral("b2");
                    b.billNumber.reset();
                    b.modifiedDate = kUtc;
                    db.bills.append(b);
                },
                QStringLiteral("فاکتور ۰"),
                QStringLiteral("تاریخ: ") + JalaliTools::formatWords(DateTimes::toQDateTime(kUtc).toLocalTime().date()),
                QStringLiteral("مبلغ: ۰"), kUtc});
    out.append({"order", RestoreSelection::orders,
                [](DB &db) {
                    Order o;
                    o.orderId = QStringLiteral("o1");
                    o.billNumber = 57;
                    o.modifiedDate = kUtc;
                    Item line;
                    line.sale = 45000;
                    line.quantity = 3;
                    o.items = {line, line};
                    db.orders.append(o);
                },
                QStringLiteral("شماره سفارش ۵۷"), QStringLiteral("تاریخ: ") + shown(kUtc), QStringLiteral("مبلغ : ۲۷۰,۰۰۰"),
                kUtc});
    out.append({"expense with cheque date", RestoreSelection::expenses,
                [](DB &db) {
                    Payment p;
                    p.paymentId = QStringLiteral("e1");
                    p.method = QStringLiteral("چک");
                    p.amount = 1500000;
                    p.deliveryDate = kLocal;
                    p.chequeDate = kUtc;
                    db.expenses = QList<Payment>{p};
                },
                QStringLiteral("نحوه پرداخت:چک"), QStringLiteral("تاریخ: ") + shown(kLocal),
                QStringLiteral("مبلغ: ۱,۵۰۰,۰۰۰"), kUtc});
    out.append({"expense without method or cheque date", RestoreSelection::expenses,
                [](DB &db) {
                    Payment p;
                    p.paymentId = QStringLiteral("e2");
                    p.method.reset();
                    p.deliveryDate = kUtc;
                    p.chequeDate.reset();
                    db.expenses = QList<Payment>{p};
                },
                QStringLiteral("نحوه پرداخت:"), QStringLiteral("تاریخ: ") + shown(kUtc), QStringLiteral("مبلغ: ۰"),
                std::nullopt});
    out.append({"note", RestoreSelection::notes,
                [](DB &db) {
                    Note n;
                    n.noteId = QStringLiteral("n1");
                    n.title = QStringLiteral("سفارش شیر");
                    n.subTitle = QStringLiteral("دوشنبه ۲ کارتن");
                    n.registrationDate = kLocal;
                    db.notes = QList<Note>{n};
                },
                QStringLiteral("سفارش شیر"), QStringLiteral("دوشنبه ۲ کارتن"),
                QStringLiteral("تاریخ ثبت: ") + shown(kLocal), kLocal});
    return out;
}

} // namespace

TEST_F(RestoreRowsTest, EachKindShowsItsTitleLinesAndDate)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        DB db;
        c.add(db);
        RestoreSelection streamed;
        preview(db, streamed);
        RestoreSelection held;
        held.setBackup(db);
        for (const RestoreSelection *selection : {&streamed, &held}) {
            ASSERT_EQ(selection->rows(c.kind).size(), 1);
            const RestoreSelection::Row row = selection->rows(c.kind).at(0);
            EXPECT_EQ(row.title, c.title);
            EXPECT_EQ(row.line1, c.line1);
            EXPECT_EQ(row.line2, c.line2);
            // Compared as the box keeps dates: whole milliseconds.
            const std::optional<QDateTime> date =
                c.date ? std::optional<QDateTime>(DateTimes::toQDateTime(*c.date)) : std::nullopt;
            EXPECT_EQ(row.date, date);
            EXPECT_FALSE(row.exists);
        }
    }
}

TEST_F(RestoreRowsTest, AnIdGivenTwiceHasOneChoiceAndStoredRowsAreMarked)
{
    DB db;
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}) {
        RawWare w;
        w.wareId = id;
        w.wareName = id;
        db.wares.append(w);
    }
    auto stored = std::make_shared<RawWare>(db.wares[1]);
    YurnBoxes::getRawWare().put("b", stored);

    RestoreSelection selection;
    preview(db, selection);
    const auto &rows = selection.rows(RestoreSelection::wares);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ((QList<bool>{rows.exists(0), rows.exists(1), rows.exists(2), rows.exists(3)}),
              (QList<bool>{false, true, false, false}));
    EXPECT_EQ(selection.chosenCount(RestoreSelection::wares), 4);

    // Unticking the second "a" unticks the first: one record, one choice.
    selection.setChosenAt(RestoreSelection::wares, 2, false);
    EXPECT_FALSE(selection.isChosenAt(RestoreSelection::wares, 0));
    EXPECT_FALSE(selection.isChosen(RestoreSelection::wares, QStringLiteral("a")));
    EXPECT_EQ(selection.chosenCount(RestoreSelection::wares), 2);
    const DB chosen = selection.chosenContainer();
    ASSERT_EQ(chosen.wares.size(), 2);
    EXPECT_EQ(chosen.wares[0].wareId, QStringLiteral("b"));
    EXPECT_EQ(chosen.wares[1].wareId, QStringLiteral("c"));

    // "only new" leaves out the stored one.
    selection.filterEnabled = true;
    selection.onlyNew = true;
    selection.applyFilter(RestoreSelection::wares);
    EXPECT_EQ(selection.chosenCount(RestoreSelection::wares), 3);
    EXPECT_FALSE(selection.isChosen(RestoreSelection::wares, QStringLiteral("b")));
}
