#include <QApplication>
#include <QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "common/pdf_grok/modern_settings_widgets/kit_motion.h"
#include "common/pdf_grok/modern_settings_widgets/template_selector.h"

namespace {
struct Selector : ::testing::Test {
    void SetUp() override { KitMotion::setEnabled(false); }
    void TearDown() override { KitMotion::setEnabled(false); }
};
} // namespace

TEST_F(Selector, MarksReportsAndMovesByArrows)
{
    QStringList reports;
    QWidget window;
    window.resize(1280, 200);
    auto *selector = new PrintTemplateSelector([](const QString &k) { return QStringLiteral("عنوان ") + k; },
                                               [&](const QString &k) { reports << k; }, "catalog2", &window);
    window.setLayoutDirection(Qt::RightToLeft);
    selector->resize(1280, 138);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(selector->cards().size(), 10);
    EXPECT_EQ(PrintTemplateSelector::keys(),
              (QStringList{"custom", "modernCustom", "catalog", "catalog2", "catalog3", "catalogFullPage",
                           "imagesOnly", "social", "ticket", "simple"}));
    for (TemplateCard *card : selector->cards())
        EXPECT_EQ(card->isSelectedCard(), card->key() == "catalog2") << card->key().toStdString();
    EXPECT_EQ(selector->height(), 138);
    // The marked card reports again; nothing changes inside.
    QTest::mouseClick(selector->cards().at(3), Qt::LeftButton);
    QTest::mouseClick(selector->cards().at(9), Qt::LeftButton);
    EXPECT_EQ(reports, (QStringList{"catalog2", "simple"}));
    EXPECT_TRUE(selector->cards().at(3)->isSelectedCard());
    // Arrows move along the cards (left goes on in a right-to-left page); Enter chooses.
    selector->cards().at(3)->setFocus();
    QTest::keyClick(selector->cards().at(3), Qt::Key_Left);
    EXPECT_TRUE(selector->cards().at(4)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(reports.last(), "catalog3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(reports.last(), "catalog2");
    // An unknown key marks none.
    selector->setSelectedKey("nothing");
    for (TemplateCard *card : selector->cards())
        EXPECT_FALSE(card->isSelectedCard());
}

TEST(TemplateMiniatureTest, UnknownKeyDrawsTheSimpleList)
{
    auto draw = [](const QString &key) {
        QImage image(60, 66, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        TemplateMiniature::paint(p, QRectF(0, 0, 60, 66), key, QColor(0xED, 0x92, 0x1B), QColor(237, 146, 27, 38));
        p.end();
        return image;
    };
    EXPECT_EQ(draw("no-such-template"), draw("simple"));
    // Every template draws something of its own.
    QList<QImage> seen;
    for (const QString &key : PrintTemplateSelector::keys()) {
        const QImage image = draw(key);
        for (const QImage &other : seen)
            EXPECT_NE(image, other) << key.toStdString();
        seen << image;
    }
}
