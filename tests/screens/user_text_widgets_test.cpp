// Text a user typed, on the screens: a direction override in a name or phone reorders
// nothing, neither inside the field nor around it; markup in it is shown as typed.
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <QToolButton>

#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "common/widgets/c_text.h"
#include "common/widgets/info_panel_row.h"
#include "constants/bidi_text.h"
#include "screens/customer_screen/widgets/customer_tile.h"
#include "screens/orders_screen/panels/order_info_panel.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "common/widgets/custom_alert.h"
#include "constants/user_messages.h"
#include "constants/utils_ui.h"
#include "screens/bill_screen/add_bill_screen.h"
#include "screens/customer_screen/panels/customer_info_panel.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/panels/order_info_panel.h"

namespace {

// U+202E and U+202D force the direction of everything after them until a closing mark or the end
// of the paragraph. The tests leave them unclosed, so a badly handled one reaches the text drawn
// after the field it was typed in.
const QChar rlo(0x202E);
const QChar lro(0x202D);

// The widget is never shown, so its style and layout are settled by hand before it is drawn.
// Callers compare two such pictures pixel by pixel, which needs the same size for both.
QImage shot(QWidget &w, QSize size)
{
    w.resize(size);
    w.ensurePolished();
    if (w.layout())
        w.layout()->activate();
    return w.grab().toImage();
}

// The id, bill number, date and figures are fixed, so two orders made here differ only in the two
// texts passed in.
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
    // The twin lacks only the override. In a right-to-left label the unclosed one lays out the
    // bracketed part left to right, so equal pictures here would mean that the equal pictures in
    // the tests below prove nothing.
    QLabel clean(QStringLiteral("کیک(۱ عدد)"));
    raw.setLayoutDirection(Qt::RightToLeft);
    clean.setLayoutDirection(Qt::RightToLeft);
    EXPECT_NE(shot(raw, QSize(200, 30)), shot(clean, QSize(200, 30)));
}

TEST_F(UserTextWidgetsTest, OrderDetailsShowTheFiguresAfterATypedNameInTheirPlace)
{
    // The override ends the item name, where it could run on into the figures drawn after it, and
    // sits in the middle of the description, where it could turn the rest of that field. The plain
    // twin has the same texts without either mark.
    OrderInfoView typed(orderOf(QStringLiteral("کیک") + lro, QStringLiteral("داغ") + rlo + QStringLiteral(" 2 تا")),
                        OrderInfoView::Look::dialog);
    OrderInfoView plain(orderOf(QStringLiteral("کیک"), QStringLiteral("داغ 2 تا")), OrderInfoView::Look::dialog);
    EXPECT_EQ(shot(typed, QSize(420, 600)), shot(plain, QSize(420, 600)));
    // The stored order keeps what was typed.
    EXPECT_EQ(typed.order()->items.first().itemName, QStringLiteral("کیک") + lro);
    // The one-line summary is compared as text, not as a picture: the name without its override,
    // isolated, then the quantity 1 as " (۱)", all of it passed through persianLine.
    EXPECT_EQ(OrderListModel::linesText(*orderOf(QStringLiteral("کیک") + lro, {})),
              BidiText::persianLine(BidiText::isolate(QStringLiteral("کیک")) + QStringLiteral(" (۱)")));
}

TEST_F(UserTextWidgetsTest, ACustomerRowShowsTheNameAndPhoneAsTyped)
{
    struct Case { QString name; QString phone; };
    // The override is tried at the end of the name, at the start of the phone, and at the outer
    // ends of both at once. These are the places where it could turn a neighbouring text as well
    // as its own.
    for (const Case &c : {Case{QStringLiteral("علی") + lro, QStringLiteral("123 456")},
                          Case{QStringLiteral("علی"), rlo + QStringLiteral("123 456")},
                          Case{rlo + QStringLiteral("علی"), QStringLiteral("123 456") + rlo}}) {
        User typed, plain;
        typed.name = c.name;
        typed.phone = c.phone;
        plain.name = QStringLiteral("علی");
        plain.phone = QStringLiteral("123 456");
        // Both tiles get the same number text and flag, so a difference in the pictures can only
        // come from the name or the phone.
        CustomerTile a(typed, QStringLiteral("۱"), false), b(plain, QStringLiteral("۱"), false);
        EXPECT_EQ(shot(a, QSize(500, 60)), shot(b, QSize(500, 60))) << c.name.toStdString() << c.phone.toStdString();
    }
    // The kit's plain texts drop overrides wherever they come from.
    CText text(QStringLiteral("کیک") + lro + QStringLiteral("(۱ عدد)"));
    EXPECT_EQ(text.text(), QStringLiteral("کیک(۱ عدد)"));
    InfoPanelRow row(QStringLiteral("نام"), QStringLiteral("کیک") + rlo);
    EXPECT_EQ(row.valueText(), QStringLiteral("کیک"));
}

namespace {

// What a person reads in a label: its text, or what its markup draws.
QString readText(const QLabel *label)
{
    // An AutoText label decides by its content whether it draws markup, so the same Qt test is
    // repeated here. A PlainText label always counts as not rich, and its tags are read as
    // characters.
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return BidiText::withoutShownMarks(label->text()); // the marks that steer the layout are not read
    QTextDocument drawn;
    // Laying the text out and taking it back as plain text gives what is seen: "<b>bold</b>" comes
    // back as "bold", while an escaped "&lt;b&gt;bold&lt;/b&gt;" comes back with its tags.
    drawn.setHtml(label->text());
    return drawn.toPlainText();
}

// Texts typed with markup in them, and the word inside each that shows wherever it is.
const QList<std::pair<QString, QString>> kTyped = {
    {QStringLiteral("<b>bold</b>"), QStringLiteral("bold")},
    {QStringLiteral("<i>VIP</i>"), QStringLiteral("VIP")},
    {QStringLiteral("<u>Sara</u>"), QStringLiteral("Sara")},
};

// Every visible label under the window of `w` (and the other shown windows) that shows a
// typed word shows the typed text whole, tags and all; false when none shows `word`.
bool showsAsTyped(const QString &typed, const QString &word, QStringList &wrong)
{
    // There are two results: the return value tells whether a label showed the word at all, and
    // `wrong` collects the labels that lost the tags. A caller needs both, because an empty
    // `wrong` alone may mean that nothing was shown.
    bool seen = false;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QLabel *l : top->findChildren<QLabel *>()) {
            if (!l->isVisibleTo(top))
                continue;
            const QString read = readText(l);
            // The bare word is searched first because it is there whether or not the tags were
            // drawn as markup. A label read as "VIP" passes this test but fails the next one,
            // which wants "<i>VIP</i>" whole.
            if (!read.contains(word))
                continue;
            seen = true;
            if (!read.contains(typed))
                wrong << read;
        }
    }
    return seen;
}

// Carries two of the three typed texts, in the name and the description. The third, "<i>VIP</i>",
// comes from the description of the order built in the test.
User markupCustomer()
{
    User c;
    c.userId = QStringLiteral("c1");
    c.name = QStringLiteral("<u>Sara</u>");
    c.phone = QStringLiteral("09120000000");
    c.description = QStringLiteral("<b>bold</b>");
    return c;
}

} // namespace

TEST_F(UserTextWidgetsTest, MarkupInTypedTextShowsAsTypedEverywhere)
{
    const User customer = markupCustomer();
    auto order = orderOf(QStringLiteral("کیک"), QStringLiteral("<i>VIP</i>"));
    order->customer = customer;
    Bill bill;
    bill.billId = QStringLiteral("b1");
    bill.user = customer;
    bill.description = QStringLiteral("<i>VIP</i>");

    // `words` limits the check to what a place is expected to show, so the customer details are
    // not asked for "VIP". The `show` functions capture the test's locals by reference and must
    // run while those are alive.
    struct Place {
        const char *name;
        std::function<void()> show;
        QStringList words; // the typed words this place shows
    };
    std::unique_ptr<QWidget> keep;
    const QList<Place> places = {
        {"the order editor's customer chip", [&] { open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(order)); },
         {QStringLiteral("bold"), QStringLiteral("Sara")}},
        {"the bill editor's customer chip",
         [&] {
             open<AddBill>(QStringLiteral("/AddBill"),
                           QVariantMap{{QStringLiteral("oldCustomer"), QVariant::fromValue(customer)}});
         },
         {QStringLiteral("bold"), QStringLiteral("Sara")}},
        {"the customer details",
         [&] {
             auto *panel = new CustomerInfoPanel(customer, CustomerInfoPanel::Mode::holder, &host);
             // The loop below only closes dialogs. This attribute makes closing also delete the
             // panel, so its labels do not linger under the host.
             panel->setAttribute(Qt::WA_DeleteOnClose);
             panel->open();
         },
         {QStringLiteral("bold"), QStringLiteral("Sara")}},
        {"the order details",
         [&] {
             auto *panel = new OrderInfoPanel(order, &host);
             panel->showOver();
         },
         {QStringLiteral("VIP"), QStringLiteral("Sara")}},
        {"a question naming a typed name",
         [&] {
             auto *alert = new CustomAlert(QStringLiteral("آیا از حذف نقش ") + customer.name + QStringLiteral(" مطمئن هستید؟"),
                                           [] {}, {}, nullptr, &host);
             alert->setAttribute(Qt::WA_DeleteOnClose);
             alert->open();
         },
         {QStringLiteral("Sara")}},
        {"a message naming a typed text",
         [&] { utils::showSnackBar(&host, QStringLiteral("ذخیره شد: ") + order->description.value_or(QString()), SnackType::success); },
         {QStringLiteral("VIP")}},
    };
    // The last place is checked through labels in shown windows, so no sink is left installed to
    // receive the message.
    UserMessages::setSnackSink({});
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        place.show();
        testing_store::drainEvents();
        for (const auto &[typed, word] : kTyped) {
            if (!place.words.contains(word))
                continue;
            // A fresh list for each word keeps one failure from being reported again for the next.
            // The first expectation guards the second, which would pass on an empty list if no
            // label showed the word.
            QStringList wrong;
            EXPECT_TRUE(showsAsTyped(typed, word, wrong)) << "nothing shows " << typed.toStdString();
            EXPECT_TRUE(wrong.isEmpty()) << "read as markup: " << wrong.join(QStringLiteral(" | ")).toStdString();
        }
        // The check scans every visible top-level window, so a dialog left open would supply its
        // words to the next place and hide that place's failure.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != &host && top->isVisible() && qobject_cast<QDialog *>(top))
                top->close();
        nav.reset();
        testing_store::drainEvents();
        // Widgets deleted on close go only when their DeferredDelete events are delivered. Sending
        // these here removes the labels of this place before the next one is scanned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(UserTextWidgetsTest, ATooltipOfTypedTextShowsItAsTyped)
{
    QToolButton tile(&host);
    tile.setToolTip(QStringLiteral("<b>bold</b>"));
    host.resize(300, 200);
    host.show();
    tile.show();
    // The help event is sent straight to the button, so the test need not hover and wait for the
    // tooltip delay. It carries the same point twice, in the button's own and in global
    // coordinates.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), tile.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&tile, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    QTextDocument drawn;
    const QString shown = QToolTip::text();
    // Qt chooses between markup and plain text for a tooltip with this same test, so the document
    // holds what is read on screen. Unescaped text would come out as "bold" and fail below.
    if (Qt::mightBeRichText(shown))
        drawn.setHtml(shown);
    else
        drawn.setPlainText(shown);
    EXPECT_EQ(drawn.toPlainText(), QStringLiteral("<b>bold</b>"));
    // The tooltip belongs to the application, not to the button, so it is hidden here and does not
    // stay up for a later test.
    QToolTip::hideText();
}
