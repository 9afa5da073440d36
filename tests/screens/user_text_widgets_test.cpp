// Text a user typed, on the screens: a direction override in a name or phone reorders
// nothing, neither inside the field nor around it.
#include <QLabel>
#include <QLayout>
#include <QPainter>

#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "common/widgets/c_text.h"
#include "common/widgets/info_panel_row.h"
#include "constants/bidi_text.h"
#include "screens/customer_screen/widgets/customer_tile.h"
#include "screens/orders_screen/panels/order_info_panel.h"
#include "screens/orders_screen/widgets/order_list_model.h"

namespace {

const QChar rlo(0x202E);
const QChar lro(0x202D);

QImage shot(QWidget &w, QSize size)
{
    w.resize(size);
    w.ensurePolished();
    if (w.layout())
        w.layout()->activate();
    return w.grab().toImage();
}

std::shared_ptr<Order> orderOf(const QString &itemName, const QString &description)
{
    auto o = std::make_shared<Order>();
    o->orderId = QStringLiteral("o1");
    o->billNumber = 12;
    o->orderDate = DateTimes::local(2024, 3, 5, 14, 7);
    Item line;
    line.itemName = itemName;
    line.quantity = 1;
    line.sale = 1000;
    line.unit = QStringLiteral("عدد");
    o->items = {line};
    o->description = description;
    return o;
}

class UserTextWidgetsTest : public shell_test::ShellTest {};

} // namespace

TEST_F(UserTextWidgetsTest, AnOverrideInTheTextIsVisibleWhenNothingIsolatesIt)
{
    // The check below means something only where overrides take effect at all.
    QLabel raw(QStringLiteral("کیک") + lro + QStringLiteral("(۱ عدد)"));
    QLabel clean(QStringLiteral("کیک(۱ عدد)"));
    raw.setLayoutDirection(Qt::RightToLeft);
    clean.setLayoutDirection(Qt::RightToLeft);
    EXPECT_NE(shot(raw, QSize(200, 30)), shot(clean, QSize(200, 30)));
}

TEST_F(UserTextWidgetsTest, OrderDetailsShowTheFiguresAfterATypedNameInTheirPlace)
{
    OrderInfoView typed(orderOf(QStringLiteral("کیک") + lro, QStringLiteral("داغ") + rlo + QStringLiteral(" 2 تا")),
                        OrderInfoView::Look::dialog);
    OrderInfoView plain(orderOf(QStringLiteral("کیک"), QStringLiteral("داغ 2 تا")), OrderInfoView::Look::dialog);
    EXPECT_EQ(shot(typed, QSize(420, 600)), shot(plain, QSize(420, 600)));
    // The stored order keeps what was typed.
    EXPECT_EQ(typed.order()->items.first().itemName, QStringLiteral("کیک") + lro);
    EXPECT_EQ(OrderListModel::linesText(*orderOf(QStringLiteral("کیک") + lro, {})),
              BidiText::persianLine(BidiText::isolate(QStringLiteral("کیک")) + QStringLiteral(" (۱)")));
}

TEST_F(UserTextWidgetsTest, ACustomerRowShowsTheNameAndPhoneAsTyped)
{
    struct Case { QString name; QString phone; };
    for (const Case &c : {Case{QStringLiteral("علی") + lro, QStringLiteral("123 456")},
                          Case{QStringLiteral("علی"), rlo + QStringLiteral("123 456")},
                          Case{rlo + QStringLiteral("علی"), QStringLiteral("123 456") + rlo}}) {
        User typed, plain;
        typed.name = c.name;
        typed.phone = c.phone;
        plain.name = QStringLiteral("علی");
        plain.phone = QStringLiteral("123 456");
        CustomerTile a(typed, QStringLiteral("۱"), false), b(plain, QStringLiteral("۱"), false);
        EXPECT_EQ(shot(a, QSize(500, 60)), shot(b, QSize(500, 60))) << c.name.toStdString() << c.phone.toStdString();
    }
    // The kit's plain texts drop overrides wherever they come from.
    CText text(QStringLiteral("کیک") + lro + QStringLiteral("(۱ عدد)"));
    EXPECT_EQ(text.text(), QStringLiteral("کیک(۱ عدد)"));
    InfoPanelRow row(QStringLiteral("نام"), QStringLiteral("کیک") + rlo);
    EXPECT_EQ(row.valueText(), QStringLiteral("کیک"));
}
