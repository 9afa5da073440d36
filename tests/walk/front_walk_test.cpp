// A cafe's first day, front of house, driven through the program's main window with
// real input only: every click and key goes through the window as a person's would, on
// widgets found by what a person sees. A fresh store in a temporary folder; printers are
// the real "PDF" queue and a receipt-printer stand-in on 127.0.0.1.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>
#include <QThread>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <QPainter>

#include <iostream>
#include <variant>

#include "../screens/printing/print_queue_util.h"
#include "../screens/printing/print_test_util.h"
#include "common/pdf/pdf_api.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "models/item.h"
#include "models/order.h"
#include "models/shop.h"
#include "models/raw_ware.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "screens/side_bar/setting/print_services/esc_pos_job.h"
#include "screens/side_bar/setting/print_services/invoice_print_actions.h"
#include "services/yurn_boxes.h"
#include "program_walk.h"
#include "window_input.h"

namespace {

QString fa(const QString &latin) { return utils::toPersianDigits(latin); }

// Every visible widget that shows something, for the message of a failed step.
QString visibleTexts()
{
    QStringList out;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            QString text;
            if (auto *l = qobject_cast<QLabel *>(w))
                text = l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                text = b->text();
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                text = e->text().isEmpty() ? e->placeholderText() : e->text();
            if (text.isEmpty())
                text = w->accessibleName();
            if (!text.isEmpty() || !w->objectName().isEmpty())
                out << QStringLiteral("%1[%2]%3").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
        }
    }
    return out.join(QStringLiteral(" | "));
}

// The field a person types into under or beside a visible label: the first text field in
// the nearest enclosing box that holds one.
QWidget *fieldBy(const QString &label, QWidget *root = nullptr)
{
    QWidget *mark = walk::find(label, root);
    if (!mark)
        return nullptr;
    if (qobject_cast<QLineEdit *>(mark) || qobject_cast<QPlainTextEdit *>(mark))
        return mark;
    for (QWidget *box = mark->parentWidget(); box; box = box->parentWidget()) {
        for (QWidget *w : box->findChildren<QWidget *>()) {
            if (!w->isVisible() || !w->isEnabled())
                continue;
            if (auto *e = qobject_cast<QLineEdit *>(w); e && !e->isReadOnly())
                return e;
            if (auto *t = qobject_cast<QPlainTextEdit *>(w); t && !t->isReadOnly())
                return t;
        }
    }
    return nullptr;
}

// Selects all of a field's text with the keyboard and types over it.
void retype(QWidget *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    walk::click(field);
    walk::key(field, Qt::Key_A, Qt::ControlModifier);
    walk::key(field, Qt::Key_Backspace);
    walk::typeText(field, text);
}

// Types into a name field and clicks the offered row that shows `text` in its box.
void pickSuggestion(QWidget *field, const QString &typed, const QString &text)
{
    walk::typeText(field, typed);
    QLabel *row = nullptr;
    walk::waitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            for (QLabel *l : top->findChildren<QLabel *>())
                if (l->isVisible() && l->text() == text) {
                    for (QWidget *p = l->parentWidget(); p; p = p->parentWidget())
                        if (qobject_cast<QAbstractItemView *>(p)) {
                            row = l;
                            return true;
                        }
                }
        return false;
    });
    ASSERT_NE(row, nullptr) << "no offered row shows " << text.toStdString();
    walk::click(row);
}

// The button of the settings row labelled `label`.
QAbstractButton *buttonBy(const QString &label)
{
    QWidget *mark = walk::find(label);
    for (QWidget *box = mark ? mark->parentWidget() : nullptr; box; box = box->parentWidget())
        for (auto *b : box->findChildren<QAbstractButton *>())
            if (b->isVisible() && b != mark)
                return b;
    return nullptr;
}

// How far a printed page stands from two built ones, where those two differ.
struct Nearness {
    double toFirst = 0;
    double toSecond = 0;
    int pixels = 0;
};

// A click on the labelled action of a card row, where the view has drawn it: the box of
// the pixels painted in that action's own colour (its pill's outline, icon and name) on
// the view's picture of the row.
bool clickRowAction(QAbstractItemView *view, const QString &rowText, const QString &action)
{
    if (!view)
        return false;
    QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex i = model->index(r, 0);
        if (i.data(Qt::DisplayRole).toString() != rowText)
            continue;
        const int which = int(i.data(CardRoles::InlineActionLabels).toStringList().indexOf(action));
        const QVariantList colours = i.data(CardRoles::ActionColors).toList();
        if (which < 0 || which >= colours.size())
            return false;
        const QColor colour = colours[which].value<QColor>();
        view->scrollTo(i);
        QCoreApplication::processEvents();
        const QImage shot = view->viewport()->grab().toImage();
        const QRect row = view->visualRect(i).intersected(shot.rect());
        QRect drawn;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) <= 12 && std::abs(c.green() - colour.green()) <= 12
                    && std::abs(c.blue() - colour.blue()) <= 12)
                    drawn |= QRect(x, y, 1, 1);
            }
        if (drawn.isEmpty())
            return false;
        walk::click(view->viewport(), Qt::LeftButton, drawn.center());
        return true;
    }
    return false;
}

// The picture an ESC/POS bit-image job prints: its bands of 24 dot rows decoded dot by
// dot, black on white; null when the job does not start and end as a job does.
QImage jobPicture(const QByteArray &job)
{
    if (!job.startsWith(EscPosJob::header()) || !job.endsWith(EscPosJob::footer()))
        return {};
    QList<QByteArray> bands;
    for (qsizetype at = EscPosJob::header().size();
         at + EscPosJob::bandBytes <= job.size() && job.mid(at, 3) == QByteArray("\x1B\x2A\x21", 3);
         at += EscPosJob::bandBytes)
        bands << job.mid(at, EscPosJob::bandBytes);
    QImage picture(EscPosJob::dotsPerLine, int(bands.size()) * EscPosJob::bandRows, QImage::Format_Grayscale8);
    picture.fill(255);
    for (int b = 0; b < bands.size(); ++b)
        for (int x = 0; x < EscPosJob::dotsPerLine; ++x)
            for (int k = 0; k < EscPosJob::bandRows; ++k)
                if (static_cast<unsigned char>(bands[b].at(5 + x * 3 + k / 8)) & (0x80 >> (k % 8)))
                    picture.scanLine(b * EscPosJob::bandRows + k)[x] = 0;
    return picture;
}

// How far a printed picture stands from two others, only where those two differ: the
// share of those dots where it differs from each (pictures of unequal height are white
// below their end).
Nearness nearnessOfDots(const QImage &printed, const QImage &first, const QImage &second)
{
    auto dot = [](const QImage &picture, int x, int y) {
        return y < picture.height() && picture.constScanLine(y)[x] < 128;
    };
    Nearness n;
    const int height = std::max({printed.height(), first.height(), second.height()});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < EscPosJob::dotsPerLine; ++x) {
            const bool a = dot(first, x, y), b = dot(second, x, y), p = dot(printed, x, y);
            if (a == b)
                continue;
            ++n.pixels;
            n.toFirst += p != a ? 1 : 0;
            n.toSecond += p != b ? 1 : 0;
        }
    if (n.pixels > 0) {
        n.toFirst /= n.pixels;
        n.toSecond /= n.pixels;
    }
    return n;
}

// The new file the queue writes to ~/PDF, once it is complete.
QString waitForQueueFile(const QStringList &before)
{
    const QDir out(print_test::pdfQueueFolder());
    QString found;
    qint64 lastSize = -1;
    int stable = 0;
    print_test::waitFor(
        [&] {
            if (found.isEmpty()) {
                for (const QString &name : print_test::pdfFiles(out))
                    if (!before.contains(name))
                        found = out.filePath(name);
                return false;
            }
            QThread::msleep(40);
            const qint64 size = QFileInfo(found).size();
            stable = (size > 0 && size == lastSize) ? stable + 1 : 0;
            lastSize = size;
            if (stable < 25)
                return false;
            QPdfDocument probe;
            return probe.load(found) == QPdfDocument::Error::None;
        },
        90000);
    return found;
}

// The share of dark pixels on the rendered first page: text and lines, not a blank page.
double inkOnFirstPage(QPdfDocument &document)
{
    const QImage page = document.render(0, (document.pagePointSize(0) * 2).toSize());
    if (page.isNull())
        return 0;
    qint64 dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    return double(dark) / (double(page.width()) * page.height());
}

// How far apart two pages look: the mean grey difference (0 to 1) of their first pages
// drawn on white at the same small size, so a printed raster and a built page compare.
// The first page of a document, drawn on white at twice its point size and shrunk to
// half its point size in grey: fine enough for figures, coarse enough that a raster
// print and a built page meet.
QImage greyPage(QPdfDocument &document, QSizeF points)
{
    const QSize size = (points * 2).toSize();
    QImage page(size, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, document.render(0, size));
    painter.end();
    return page.scaled(size / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);
}

// How far a printed page stands from two built pages, only where those two differ
// clearly (the figures that tell them apart): the mean grey distance to each there.
Nearness nearnessWhereTheyDiffer(QPdfDocument &printed, QPdfDocument &first, QPdfDocument &second)
{
    const QSizeF points = first.pagePointSize(0);
    const QImage p = greyPage(printed, points);
    const QImage a = greyPage(first, points);
    const QImage b = greyPage(second, points);
    Nearness n;
    for (int row = 0; row < a.height(); ++row) {
        const uchar *pp = p.constScanLine(row);
        const uchar *pa = a.constScanLine(row);
        const uchar *pb = b.constScanLine(row);
        for (int col = 0; col < a.width(); ++col) {
            if (std::abs(int(pa[col]) - int(pb[col])) < 64)
                continue;
            ++n.pixels;
            n.toFirst += std::abs(int(pp[col]) - int(pa[col]));
            n.toSecond += std::abs(int(pp[col]) - int(pb[col]));
        }
    }
    if (n.pixels > 0) {
        n.toFirst /= 255.0 * n.pixels;
        n.toSecond /= 255.0 * n.pixels;
    }
    return n;
}

// A click on the row of an item view that shows `text` (its display or accessible text).
bool clickRow(QAbstractItemView *view, const QString &text, Qt::MouseButton button = Qt::LeftButton)
{
    if (!view)
        return false;
    QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        const QModelIndex i = model->index(r, 0, view->rootIndex());
        if (i.data(Qt::DisplayRole).toString() != text && i.data(Qt::AccessibleTextRole).toString() != text)
            continue;
        view->scrollTo(i);
        QCoreApplication::processEvents();
        const QRect rect = view->visualRect(i);
        walk::click(view->viewport(), button, rect.center());
        return true;
    }
    return false;
}

// A press held on the row that shows `text` until `held` says the long press took (however
// late a loaded machine lets its timer run), then let go; false when it never took.
bool longPressRow(QAbstractItemView *view, const QString &text, const std::function<bool()> &held)
{
    if (!view)
        return false;
    QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        const QModelIndex i = model->index(r, 0, view->rootIndex());
        if (i.data(Qt::DisplayRole).toString() != text)
            continue;
        const QPoint at = view->viewport()->mapTo(view->window(), view->visualRect(i).center());
        QWindow *window = view->window()->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        const bool took = QTest::qWaitFor(held, 20000);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        return took;
    }
    return false;
}

// The visible item view (under root) with a row showing `text`.
QAbstractItemView *viewWithRow(const QString &text, QWidget *root = nullptr)
{
    QList<QWidget *> tops;
    if (root)
        tops << root;
    else
        tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        for (auto *view : top->findChildren<QAbstractItemView *>()) {
            if (!view->isVisible() || !view->model())
                continue;
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
                const QModelIndex i = view->model()->index(r, 0, view->rootIndex());
                if (i.data(Qt::DisplayRole).toString() == text || i.data(Qt::AccessibleTextRole).toString() == text)
                    return view;
            }
        }
    }
    return nullptr;
}

class FrontWalk : public ProgramWalk {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        UserMessages::setSnackSink([this](QObject *context, const QString &message, SnackType type) {
            snacks << message;
            utils::showSnackBar(context, message, type);
        });
        ASSERT_TRUE(startProgram(QSize(1400, 900)));
    }

    // Waits for the named route to be on top.
    ::testing::AssertionResult onRoute(const QString &name, int ms = 5000)
    {
        if (walk::waitFor([&] { return route() == name; }, ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected " << name.toStdString() << ", on " << route().toStdString()
                                             << "\nvisible: " << visibleTexts().toStdString();
    }

    ::testing::AssertionResult shows(const QString &text, int ms = 3000)
    {
        if (walk::waitFor([&] { return walk::find(text) != nullptr; }, ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "nothing shows \"" << text.toStdString() << "\" on " << route().toStdString()
                                             << "\nvisible: " << visibleTexts().toStdString();
    }

    // The stored stock of a raw ware, by name.
    std::optional<double> stock(const QString &wareName) const
    {
        for (const auto &w : YurnBoxes::getRawWare().values())
            if (w && w->wareName == wareName)
                return w->quantity;
        return std::nullopt;
    }

    // The stored menu item of that name.
    std::optional<Item> menuItem(const QString &name) const
    {
        for (const auto &i : YurnBoxes::getItem().values())
            if (i && i->itemName == name)
                return *i;
        return std::nullopt;
    }

    QStringList snacks;
};

TEST_F(FrontWalk, ACafesFirstDay)
{
    // 1. The first start asks what this device is.
    ASSERT_TRUE(onRoute(QStringLiteral("/app-type-screen"), 10000));
    walk::clickText(QStringLiteral("برنامه اصلی"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen"), 10000));

    // 2. The shop's information, from the side bar.
    walk::clickText(QStringLiteral("sideBarButton"));
    ASSERT_TRUE(shows(QStringLiteral("جزئیات فروشگاه")));
    walk::clickText(QStringLiteral("جزئیات فروشگاه"));
    ASSERT_TRUE(onRoute(QStringLiteral("/ShopInfoScreen")));
    walk::typeText(fieldBy(QStringLiteral("نام فروشگاه")), QStringLiteral("کافه رودو"));
    walk::typeText(fieldBy(QStringLiteral("شماره تلفن")), QStringLiteral("۰۲۱۸۸۷۷۶۶۵۵"));
    walk::clickText(QStringLiteral("ذخیره"));
    ASSERT_TRUE(walk::waitFor([] {
        const auto shop = YurnBoxes::getShopInfo().getAt(0);
        return shop && shop->shopName == QStringLiteral("کافه رودو");
    })) << visibleTexts().toStdString();
    EXPECT_EQ(utils::toLatinDigits(YurnBoxes::getShopInfo().getAt(0)->phoneNumber), QStringLiteral("02188776655"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));

    // 3. Three raw wares with their stock.
    walk::clickText(QStringLiteral("لیست مواد خام"));
    ASSERT_TRUE(shows(QStringLiteral("wareListScreen")));
    struct Ware {
        QString name;
        QString stock;
        QString cost;
        double stored;
    };
    const QList<Ware> wares = {{QStringLiteral("شیر"), QStringLiteral("۱۰"), QStringLiteral("۴۰۰۰۰"), 10},
                               {QStringLiteral("قهوه"), QStringLiteral("2"), QStringLiteral("900000"), 2},
                               {QStringLiteral("شکر"), QStringLiteral("۵"), QStringLiteral("۳۰۰۰۰"), 5}};
    // The editor stays open, emptied, after each new ware.
    walk::clickText(QStringLiteral("addButton"), walk::find(QStringLiteral("wareListScreen")));
    ASSERT_TRUE(onRoute(QStringLiteral("/add-ware-screen")));
    for (const Ware &w : wares) {
        SCOPED_TRACE(w.name.toStdString());
        walk::typeText(fieldBy(QStringLiteral("نام کالا")), w.name);
        retype(fieldBy(QStringLiteral("موجودی اصلی")), w.stock);
        retype(fieldBy(QStringLiteral("قیمت خرید (ریال)")), w.cost);
        walk::clickText(QStringLiteral("افزودن به لیست"));
        ASSERT_TRUE(walk::waitFor([&] { return stock(w.name).has_value(); })) << visibleTexts().toStdString();
        EXPECT_EQ(stock(w.name), w.stored);
    }
    walk::clickText(QStringLiteral("screenBack"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    // The list beside the home cards counts them.
    EXPECT_TRUE(walk::waitFor([] {
        auto *badge = walk::findAs<QLabel>(QStringLiteral("countBadge"), walk::find(QStringLiteral("wareListScreen")));
        return badge && badge->text() == QStringLiteral("۳");
    }));

    // 4. The menu: a latte made of milk and coffee.
    walk::clickText(QStringLiteral("لیست آیتم‌ها"));
    ASSERT_TRUE(shows(QStringLiteral("itemsScreen")));
    walk::clickText(QStringLiteral("addButton"), walk::find(QStringLiteral("itemsScreen")));
    ASSERT_TRUE(onRoute(QStringLiteral("/add-item-screen")));
    walk::typeText(fieldBy(QStringLiteral("نام آیتم")), QStringLiteral("لاته"));
    struct Use {
        QString ware;
        QString amount;
    };
    for (const Use &u : {Use{QStringLiteral("شیر"), QStringLiteral("۰٫۲")}, Use{QStringLiteral("قهوه"), QStringLiteral("0.02")}}) {
        walk::clickText(QStringLiteral("افزودن ماده جدید"));
        ASSERT_TRUE(shows(QStringLiteral("addIngredientPanel")));
        pickSuggestion(fieldBy(QStringLiteral("نام کالا خام")), u.ware.left(2), u.ware);
        retype(fieldBy(QStringLiteral("مقدار مورد استفاده")), u.amount);
        walk::clickText(QStringLiteral("ingredientAdd"));
        ASSERT_TRUE(walk::waitFor([] { return !walk::find(QStringLiteral("addIngredientPanel")); }))
            << visibleTexts().toStdString();
    }
    retype(fieldBy(QStringLiteral("قیمت فروش اصلی (ریال)")), QStringLiteral("۸۵۰۰۰"));
    walk::clickText(QStringLiteral("افزودن به لیست"));
    ASSERT_TRUE(walk::waitFor([this] { return menuItem(QStringLiteral("لاته")).has_value(); }));
    {
        const Item latte = *menuItem(QStringLiteral("لاته"));
        EXPECT_EQ(latte.sale, 85000);
        ASSERT_EQ(latte.ingredients.size(), 2);
        EXPECT_EQ(latte.ingredients[0].wareName, QStringLiteral("شیر"));
        EXPECT_DOUBLE_EQ(latte.ingredients[0].demand, 0.2);
        EXPECT_DOUBLE_EQ(latte.ingredients[1].demand, 0.02);
    }

    // A cake sold in two sizes: the price levels get the cafe's own names first.
    walk::clickText(QStringLiteral("تغییر عناوین قیمت"));
    ASSERT_TRUE(shows(QStringLiteral("saleLabelsDialog")));
    retype(walk::find(QStringLiteral("saleLabel1"))->findChild<QLineEdit *>(), QStringLiteral("برش"));
    retype(walk::find(QStringLiteral("saleLabel2"))->findChild<QLineEdit *>(), QStringLiteral("کامل"));
    walk::clickText(QStringLiteral("saleLabelsSave"));
    ASSERT_TRUE(walk::waitFor([] { return !walk::find(QStringLiteral("saleLabelsDialog")); }));
    walk::typeText(fieldBy(QStringLiteral("نام آیتم")), QStringLiteral("کیک شکلاتی"));
    ASSERT_TRUE(shows(QStringLiteral("برش (ریال)"))) << "the renamed level shows in the form";
    retype(fieldBy(QStringLiteral("برش (ریال)")), QStringLiteral("120000"));
    retype(fieldBy(QStringLiteral("کامل (ریال)")), QStringLiteral("۹۰۰۰۰۰"));
    walk::clickText(QStringLiteral("افزودن به لیست"));
    ASSERT_TRUE(walk::waitFor([this] { return menuItem(QStringLiteral("کیک شکلاتی")).has_value(); }));
    EXPECT_EQ(menuItem(QStringLiteral("کیک شکلاتی"))->sale, 120000);
    EXPECT_EQ(menuItem(QStringLiteral("کیک شکلاتی"))->sale2, 900000);

    // Tea, typed in a hurry and renamed from the list.
    walk::typeText(fieldBy(QStringLiteral("نام آیتم")), QStringLiteral("چاي"));
    retype(fieldBy(QStringLiteral("برش (ریال)")), QStringLiteral("۳۰۰۰۰"));
    walk::clickText(QStringLiteral("افزودن به لیست"));
    ASSERT_TRUE(walk::waitFor([this] { return menuItem(QStringLiteral("چاي")).has_value(); }));
    walk::clickText(QStringLiteral("screenBack"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));

    // 5. The first order. The editor is left by its back arrow while nothing is typed.
    walk::clickText(QStringLiteral("تاریخچه سفارشات"));
    walk::clickText(QStringLiteral("newOrder"));
    ASSERT_TRUE(onRoute(QStringLiteral("/AddOrderScreen")));
    walk::clickText(QStringLiteral("برگشت"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    walk::clickText(QStringLiteral("newOrder"));
    ASSERT_TRUE(onRoute(QStringLiteral("/AddOrderScreen")));
    QAbstractItemView *grid = viewWithRow(QStringLiteral("لاته"));
    ASSERT_NE(grid, nullptr) << visibleTexts().toStdString();
    ASSERT_TRUE(clickRow(grid, QStringLiteral("لاته")));
    // A dialog opened and closed leaves Escape working: it asks before leaving the order.
    walk::clickText(QStringLiteral("پرداخت جدید"));
    ASSERT_TRUE(shows(QStringLiteral("میزان پرداخت")));
    walk::key(walk::find(QStringLiteral("میزان پرداخت")), Qt::Key_Escape);
    ASSERT_TRUE(walk::waitFor([] { return !walk::find(QStringLiteral("میزان پرداخت")); }));
    walk::key(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(shows(QStringLiteral("تغییرات داده شده ذخیره شود؟"))) << "Escape after a dialog does nothing";
    walk::key(walk::find(QStringLiteral("تغییرات داده شده ذخیره شود؟")), Qt::Key_Escape);
    ASSERT_TRUE(walk::waitFor([] { return !walk::find(QStringLiteral("تغییرات داده شده ذخیره شود؟")); }));
    ASSERT_TRUE(onRoute(QStringLiteral("/AddOrderScreen")));

    // Two lattes from the grid, a whole cake through the line dialog, table 5.
    ASSERT_TRUE(clickRow(grid, QStringLiteral("لاته")));
    walk::clickText(QStringLiteral("افزودن آیتم"));
    ASSERT_TRUE(shows(QStringLiteral("افزودن آیتم به فاکتور")));
    pickSuggestion(walk::find(QStringLiteral("lineName"))->findChild<QLineEdit *>(), QStringLiteral("کیک"),
                   QStringLiteral("کیک شکلاتی"));
    // The price levels carry the names the cafe gave them.
    const QString whole = QStringLiteral("کامل: ") + fa(QStringLiteral("900,000")) + QStringLiteral(" ریال");
    ASSERT_TRUE(shows(whole));
    walk::clickText(whole);
    EXPECT_TRUE(walk::find(QStringLiteral("900,000")) || walk::find(fa(QStringLiteral("900,000"))))
        << "the chip puts its price into the price field";
    walk::clickText(QStringLiteral("افزودن به فاکتور"));
    ASSERT_TRUE(walk::waitFor([] { return !walk::find(QStringLiteral("افزودن آیتم به فاکتور")); }));
    retype(fieldBy(QStringLiteral("شماره میز:")), QStringLiteral("۵"));

    // Paid in cash with a discount: nothing is left to pay.
    auto pay = [&](const QString &method, const QString &amount) {
        walk::clickText(QStringLiteral("پرداخت جدید"));
        ASSERT_TRUE(shows(QStringLiteral("میزان پرداخت")));
        walk::clickText(method, walk::find(QStringLiteral("میزان پرداخت"))->window());
        retype(fieldBy(QStringLiteral("میزان پرداخت")), amount);
        walk::clickText(QStringLiteral("افزودن به فاکتور"));
        ASSERT_TRUE(walk::waitFor([] { return !walk::find(QStringLiteral("میزان پرداخت")); }));
    };
    pay(QStringLiteral("نقدی"), QStringLiteral("۱۰۰۰۰۰۰"));
    pay(QStringLiteral("تخفیف"), QStringLiteral("70000"));
    walk::clickText(QStringLiteral("ذخیره فاکتور"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    ASSERT_EQ(YurnBoxes::getOrders().length(), 1u);
    const auto first = YurnBoxes::getOrders().values().front();
    EXPECT_EQ(first->tableNumber.value_or(0), 5);
    ASSERT_EQ(first->items.size(), 2);
    EXPECT_EQ(first->items[0].itemName, QStringLiteral("لاته"));
    EXPECT_EQ(first->items[0].quantity, 2);
    EXPECT_EQ(first->items[1].itemName, QStringLiteral("کیک شکلاتی"));
    EXPECT_EQ(first->items[1].sale, 900000);
    EXPECT_EQ(first->payments.size(), 2);
    // Two lattes used 0.4 of the milk and 0.04 of the coffee.
    EXPECT_NEAR(*stock(QStringLiteral("شیر")), 9.6, 1e-9);
    EXPECT_NEAR(*stock(QStringLiteral("قهوه")), 1.96, 1e-9);
    EXPECT_NEAR(*stock(QStringLiteral("شکر")), 5, 1e-9);

    // 6. A take-away order picked through quick add, left to pay later.
    walk::clickText(QStringLiteral("newOrder"));
    ASSERT_TRUE(onRoute(QStringLiteral("/AddOrderScreen")));
    walk::clickText(QStringLiteral("افزودن سریع"));
    ASSERT_TRUE(onRoute(QStringLiteral("quick-add-screen")));
    {
        QAbstractItemView *tiles = viewWithRow(QStringLiteral("لاته"));
        ASSERT_NE(tiles, nullptr);
        for (int i = 0; i < 3; ++i)
            clickRow(tiles, QStringLiteral("لاته"));
        // One too many: held long, one goes.
        const QString two = fa(QStringLiteral("2")) + QStringLiteral(" آیتم انتخاب شده");
        ASSERT_TRUE(longPressRow(tiles, QStringLiteral("لاته"), [&two] { return walk::find(two) != nullptr; }));
        ASSERT_TRUE(shows(two));
        clickRow(tiles, QStringLiteral("لاته"), Qt::RightButton);
        clickRow(tiles, QStringLiteral("لاته"));
        clickRow(tiles, QStringLiteral("چاي"));
        ASSERT_TRUE(shows(fa(QStringLiteral("3")) + QStringLiteral(" آیتم انتخاب شده")));
    }
    walk::clickText(QStringLiteral("افزودن به فاکتور"));
    ASSERT_TRUE(onRoute(QStringLiteral("/AddOrderScreen")));
    walk::clickText(QStringLiteral("بیرون‌بر"));
    walk::clickText(QStringLiteral("ذخیره فاکتور"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    ASSERT_EQ(YurnBoxes::getOrders().length(), 2u);
    std::shared_ptr<Order> takeaway;
    for (const auto &o : YurnBoxes::getOrders().values())
        if (o->orderId != first->orderId)
            takeaway = o;
    ASSERT_TRUE(takeaway);
    EXPECT_TRUE(takeaway->takeaway.value_or(false));
    ASSERT_EQ(takeaway->items.size(), 2);
    EXPECT_EQ(takeaway->items[0].quantity, 2);
    EXPECT_NEAR(*stock(QStringLiteral("شیر")), 9.2, 1e-9);
    EXPECT_NEAR(*stock(QStringLiteral("قهوه")), 1.92, 1e-9);

    // 7. The first order, edited from the history: one more latte.
    const QString firstRow = QStringLiteral("فاکتور #") + fa(QString::number(first->billNumber.value_or(0)));
    ASSERT_TRUE(clickRowAction(viewWithRow(firstRow), firstRow, QStringLiteral("مشاهده")));
    ASSERT_TRUE(shows(QStringLiteral("ویرایش / مشاهده کامل")));
    walk::clickText(QStringLiteral("ویرایش / مشاهده کامل"));
    ASSERT_TRUE(onRoute(QStringLiteral("/AddOrderScreen")));
    ASSERT_TRUE(clickRow(viewWithRow(QStringLiteral("لاته")), QStringLiteral("لاته")));
    walk::clickText(QStringLiteral("ذخیره فاکتور"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    EXPECT_EQ(YurnBoxes::getOrders().get(first->orderId.toStdString())->items[0].quantity, 3);
    EXPECT_NEAR(*stock(QStringLiteral("شیر")), 9.0, 1e-9);
    EXPECT_NEAR(*stock(QStringLiteral("قهوه")), 1.90, 1e-9);

    // 8. The history: Ctrl+F to search, then the filter.
    walk::key(window.get(), Qt::Key_F, Qt::ControlModifier);
    QWidget *search = walk::find(QStringLiteral("جستجوی سفارشات..."));
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->hasFocus()) << "Ctrl+F goes to the search field";
    walk::typeText(search, QStringLiteral("کیک"));
    EXPECT_TRUE(shows(QStringLiteral("تعداد سفارشات: ") + fa(QStringLiteral("1"))));
    walk::clickText(QStringLiteral("فیلتر"));
    ASSERT_TRUE(shows(QStringLiteral("اعمال فیلتر")));
    // Both orders still owe something after the edit: "not settled" keeps them, "settled" none.
    auto *unsettled = qobject_cast<QAbstractButton *>(walk::find(QStringLiteral("تسویه نشده")));
    ASSERT_NE(unsettled, nullptr);
    walk::click(unsettled);
    EXPECT_TRUE(unsettled->isChecked()) << "the chosen segment shows as chosen";
    walk::clickText(QStringLiteral("اعمال فیلتر"));
    ASSERT_TRUE(walk::waitFor([] { return !walk::find(QStringLiteral("اعمال فیلتر")); }));
    EXPECT_NE(viewWithRow(firstRow), nullptr);
    walk::clickText(QStringLiteral("فیلتر"));
    ASSERT_TRUE(shows(QStringLiteral("اعمال فیلتر")));
    walk::clickText(QStringLiteral("تسویه شده"));
    walk::clickText(QStringLiteral("اعمال فیلتر"));
    EXPECT_TRUE(shows(QStringLiteral("هیچ سفارشی با این فیلتر یافت نشد"))) << "a filter that leaves nothing says so";
    walk::clickText(QStringLiteral("فیلتر فعال ✕"));
    EXPECT_NE(viewWithRow(firstRow), nullptr);

    // 9. The open-orders board: the take-away order is settled from its card.
    walk::clickText(QStringLiteral("سفارشات حاضر"));
    const QString awayRow = QStringLiteral("فاکتور #") + fa(QString::number(takeaway->billNumber.value_or(0)));
    ASSERT_TRUE(walk::waitFor([&] { return viewWithRow(awayRow) != nullptr; })) << visibleTexts().toStdString();
    ASSERT_TRUE(clickRowAction(viewWithRow(awayRow), awayRow, QStringLiteral("تسویه")));
    ASSERT_TRUE(onRoute(QStringLiteral("/AddOrderScreen")));
    walk::clickText(QStringLiteral("پرداخت جدید"));
    ASSERT_TRUE(shows(QStringLiteral("میزان پرداخت")));
    walk::clickText(QStringLiteral("نقدی"), walk::find(QStringLiteral("میزان پرداخت"))->window());
    walk::clickText(QStringLiteral("افزودن به فاکتور"));
    walk::clickText(QStringLiteral("ذخیره فاکتور"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    EXPECT_TRUE(walk::waitFor([&] { return !viewWithRow(awayRow) && viewWithRow(firstRow); }));
    EXPECT_TRUE(shows(QStringLiteral("امروز (") + fa(QStringLiteral("1")) + QStringLiteral(")")));
    EXPECT_EQ(YurnBoxes::getOrders().get(takeaway->orderId.toStdString())->payments.size(), 1);

    // 10. Printing: the invoice on the "PDF" queue, the kitchen ticket on a network printer.
    const QPrinterInfo pdfQueue = QPrinterInfo::printerInfo(QStringLiteral("PDF"));
    ASSERT_FALSE(pdfQueue.isNull()) << "the PDF print queue is missing: run scripts/cups-pdf-queue.sh";
    print_test::PrinterStandIn kitchen;
    walk::clickText(QStringLiteral("sideBarButton"));
    ASSERT_TRUE(shows(QStringLiteral("تنظیمات")));
    walk::clickText(QStringLiteral("تنظیمات"));
    ASSERT_TRUE(onRoute(QStringLiteral("/SettingScreen")));
    walk::click(buttonBy(QStringLiteral("انتخاب پرینتر")));
    const QString queueName = pdfQueue.description().isEmpty() ? pdfQueue.printerName() : pdfQueue.description();
    ASSERT_TRUE(walk::waitFor([&] { return viewWithRow(queueName) != nullptr; })) << visibleTexts().toStdString();
    ASSERT_TRUE(clickRow(viewWithRow(queueName), queueName));
    ASSERT_TRUE(walk::waitFor([&] { return !viewWithRow(queueName); })) << "a click on a printer chooses it";
    retype(fieldBy(QStringLiteral("ای پی پرینتر 2")), kitchen.address());
    walk::clickText(QStringLiteral("screenBack"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));

    auto openForPrint = [&] {
        walk::clickText(QStringLiteral("تاریخچه سفارشات"));
        ASSERT_TRUE(clickRowAction(viewWithRow(firstRow), firstRow, QStringLiteral("مشاهده")));
        walk::clickText(QStringLiteral("ویرایش / مشاهده کامل"));
        ASSERT_TRUE(onRoute(QStringLiteral("/AddOrderScreen")));
        walk::clickText(QStringLiteral("چاپ و پیش‌نمایش"));
        ASSERT_TRUE(shows(QStringLiteral("نمایش و چاپ سفارش")));
    };
    openForPrint();
    const QStringList before = print_test::pdfFiles(QDir(print_test::pdfQueueFolder()));
    walk::clickText(QStringLiteral("چاپ نهایی"));
    const QString printed = waitForQueueFile(before);
    ASSERT_FALSE(printed.isEmpty()) << "no invoice from the PDF queue; " << snacks.join(" | ").toStdString();
    {
        QPdfDocument doc;
        ASSERT_EQ(doc.load(printed), QPdfDocument::Error::None);
        EXPECT_GE(doc.pageCount(), 1);
        EXPECT_GT(inkOnFirstPage(doc), 0.002);
    }
    EXPECT_TRUE(walk::waitFor([this] {
        return !snacks.filter(QStringLiteral("چاپ ارسال شد")).isEmpty();
    })) << "the cashier is told the print went out: " << snacks.join(" | ").toStdString();
    {
        // The stored order holds the figures the cashier entered.
        const auto stored = YurnBoxes::getOrders().get(first->orderId.toStdString());
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->items.size(), 2);
        EXPECT_EQ(stored->items[0].quantity, 3);
        EXPECT_EQ(stored->items[0].sale, 85000);
        EXPECT_EQ(stored->items[1].quantity, 1);
        EXPECT_EQ(stored->items[1].sale, 900000);
        EXPECT_DOUBLE_EQ(stored->itemsSum(), 1155000);
        EXPECT_DOUBLE_EQ(stored->paymentDiscount(), 70000);
        EXPECT_DOUBLE_EQ(stored->cashSum(), 1000000);
        EXPECT_DOUBLE_EQ(stored->payable(), 85000);
        // The printed page shows those figures: it is the page the program's own preview
        // ("نمایش") builds from the stored order, and it is not the page of the same order
        // with one latte less. The print leaves the program as a picture, so the pages
        // are compared as they look (the words of a Persian PDF do not come back as text).
        QStringList opened;
        PdfApi::setOpener([&opened](const QString &path) {
            opened << path;
            return true;
        });
        walk::clickText(QStringLiteral("نمایش"), walk::find(QStringLiteral("نمایش و چاپ سفارش"))->window());
        PdfApi::setOpener({});
        ASSERT_EQ(opened.size(), 1);
        QPdfDocument shown;
        ASSERT_EQ(shown.load(opened[0]), QPdfDocument::Error::None);
        Order altered = *stored;
        altered.items[0].quantity = 2;
        QObject context;
        const std::optional<QByteArray> otherBytes =
            InvoicePrintActions(&context, altered, false, InvoicePrintActions::orderPanelTitles()).invoiceBytes();
        ASSERT_TRUE(otherBytes);
        QTemporaryDir scratch;
        const QString otherPath = scratch.filePath(QStringLiteral("other.pdf"));
        {
            QFile f(otherPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*otherBytes);
        }
        QPdfDocument other;
        ASSERT_EQ(other.load(otherPath), QPdfDocument::Error::None);
        QPdfDocument paper;
        ASSERT_EQ(paper.load(printed), QPdfDocument::Error::None);
        // Where the two built pages differ (the figures of the changed line and the
        // sums), the printed page must look like the stored order's page, not the other.
        const Nearness n = nearnessWhereTheyDiffer(paper, shown, other);
        std::cerr << "figure pixels " << n.pixels << ", printed vs preview there " << n.toFirst
                  << ", printed vs changed order there " << n.toSecond << "\n";
        ASSERT_GT(n.pixels, 0) << "one latte less changes the page";
        EXPECT_LT(n.toFirst * 2, n.toSecond) << "the printed figures are the stored order's";
    }
    QFile::remove(printed);
    walk::key(walk::find(QStringLiteral("نمایش و چاپ سفارش")), Qt::Key_Escape);
    walk::clickText(QStringLiteral("برگشت"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));

    // The kitchen printer is a network one: printing by address is switched on.
    walk::clickText(QStringLiteral("sideBarButton"));
    walk::clickText(QStringLiteral("تنظیمات"));
    ASSERT_TRUE(onRoute(QStringLiteral("/SettingScreen")));
    walk::click(buttonBy(QStringLiteral("چاپ با پرینتر IP")));
    walk::clickText(QStringLiteral("screenBack"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    openForPrint();
    walk::clickText(QStringLiteral("چاپ سفارش"));
    ASSERT_TRUE(walk::waitFor([&] { return kitchen.closes >= 1; }, 60000)) << snacks.join(" | ").toStdString();
    {
        // The ticket as the printer prints it, decoded from the job, against tickets
        // built here: the same order (opened for editing, so a reprint), and the same
        // with another table, with one more latte, and marked unconfirmed. Where each
        // of those differs from the order's own, the printed dots are the order's.
        const QImage printedTicket = jobPicture(kitchen.received);
        ASSERT_FALSE(printedTicket.isNull()) << "the job starts and ends as a bit-image job";
        const Order stored = *YurnBoxes::getOrders().get(first->orderId.toStdString());
        auto ticket = [](const Order &order, bool unconfirmed) {
            QObject context;
            InvoicePrintActions actions(&context, order, true, InvoicePrintActions::orderPanelTitles());
            actions.setKitchenUnconfirmed(unconfirmed);
            const std::optional<QByteArray> pdf = actions.kitchenBytes();
            if (!pdf)
                return QImage();
            const auto job = EscPosJob::fromPdf(*pdf);
            return std::holds_alternative<QByteArray>(job) ? jobPicture(std::get<QByteArray>(job)) : QImage();
        };
        const QImage own = ticket(stored, false);
        ASSERT_FALSE(own.isNull());
        Order otherTable = stored;
        otherTable.takeaway = false;
        otherTable.tableNumber = stored.tableNumber.value_or(0) + 3;
        Order oneMore = stored;
        oneMore.items[0].quantity += 1;
        const QList<std::pair<const char *, QImage>> others = {{"another table", ticket(otherTable, false)},
                                                               {"another count of a line", ticket(oneMore, false)},
                                                               {"the unconfirmed mark", ticket(stored, true)}};
        for (const auto &[what, other] : others) {
            SCOPED_TRACE(what);
            ASSERT_FALSE(other.isNull());
            const Nearness n = nearnessOfDots(printedTicket, own, other);
            ASSERT_GT(n.pixels, 0) << "the ticket shows " << what;
            EXPECT_LT(n.toFirst * 4, n.toSecond) << "printed vs the order's ticket " << n.toFirst << ", vs "
                                                 << what << " " << n.toSecond;
        }
    }
    walk::key(walk::find(QStringLiteral("نمایش و چاپ سفارش")), Qt::Key_Escape);
    walk::clickText(QStringLiteral("برگشت"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));

    // 11. The next morning: everything is where it was left.
    stopProgram();
    ASSERT_TRUE(startProgram(QSize(1400, 900)));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen"), 10000));
    EXPECT_EQ(YurnBoxes::getShopInfo().getAt(0)->shopName, QStringLiteral("کافه رودو"));
    EXPECT_EQ(YurnBoxes::getOrders().length(), 2u);
    EXPECT_EQ(YurnBoxes::getItem().length(), 3u);
    EXPECT_NEAR(*stock(QStringLiteral("شیر")), 9.0, 1e-9);
    EXPECT_NEAR(*stock(QStringLiteral("قهوه")), 1.90, 1e-9);
    EXPECT_NEAR(*stock(QStringLiteral("شکر")), 5, 1e-9);
    walk::clickText(QStringLiteral("تاریخچه سفارشات"));
    EXPECT_TRUE(walk::waitFor([&] { return viewWithRow(firstRow) && viewWithRow(awayRow); }));
}

} // namespace
