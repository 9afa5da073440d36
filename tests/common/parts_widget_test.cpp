/*
 * Checks smaller building blocks of the interface: the text field, the app bar, the notification
 * dialog, the picture picker, two clip shapes and the icon set. Most widgets are never shown; the
 * tests set them up, call their methods and read the resulting state. The icon tests run once for
 * each name in a list, so a missing drawing is reported under its own name.
 */
#include "common/shape/shape1.h"
#include "common/shape/shape2.h"
#include "common/widgets/custom_app_bar.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/image_picker_holder.h"
#include "common/widgets/kit_style.h"
#include "common/widgets/notification_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(PartsWidgets, SeveralLinesUseATextBoxCutAtTheMaximum)
{
    QStringList reported;
    CustomTextField field({.label = QStringLiteral("توضیحات"), .maxLine = 3, .maxLength = 10,
                           .onChanged = [&](const QString &t) { reported << t; }});
    ASSERT_NE(field.textEdit(), nullptr);
    // Cut to ten characters, with the line break counted as one: eight for "line one", the break,
    // then "l".
    field.textEdit()->setPlainText(QStringLiteral("line one\nline two"));
    EXPECT_EQ(field.text(), QStringLiteral("line one\nl"));
    // The last report carries the text after the cut, so a listener ends up with what the field
    // holds.
    EXPECT_EQ(reported.last(), field.text());
    field.setText(QStringLiteral("x"));
    EXPECT_EQ(field.text(), QStringLiteral("x"));
    // A price stays in a single-line field even when several lines are asked for, hence no text
    // box.
    EXPECT_EQ(CustomTextField({.maxLine = 3, .textFormat = TextFormatter::price}).textEdit(), nullptr);
}

TEST(PartsWidgets, AppBarHeightFollowsTheWindowClass)
{
    CustomAppBar bar(QStringLiteral("تنظیمات"), {}, {}, 160);
    EXPECT_EQ(bar.preferredHeight(1200), 160);
    // The 160 given to the constructor holds only in a wide window. The width is compared
    // unrounded: 999.9 still counts as narrow and gets 100.
    EXPECT_EQ(bar.preferredHeight(999.9), 100);
    EXPECT_EQ(bar.preferredHeight(400), 100);
    EXPECT_FALSE(bar.roundedCorners()) << "square outside the home screen";
}

TEST(PartsWidgets, NotificationWithoutPictureShowsOnlyItsCaptionStrip)
{
    NotificationDialog dialog(QStringLiteral("اطلاعیه"), new QLabel(QStringLiteral("متن")), QString());
    EXPECT_TRUE(dialog.pictureArea()->pixmap().isNull());
    EXPECT_LE(dialog.pictureArea()->height(), 40) << "no large empty box without a picture";
    QPixmap picture(160, 90);
    picture.fill(Qt::blue);
    dialog.setPicture(picture);
    // The area grows to a set height, not to the picture's own 90.
    EXPECT_EQ(dialog.pictureArea()->height(), 250);
    // open() returns at once, unlike exec(), so the dialog can be rejected on the next line.
    dialog.open();
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(PartsWidgets, PickerTileShowsRemoveOnlyWithAFile)
{
    int picks = 0, removes = 0;
    ImagePickerHolder empty(QStringLiteral("انتخاب لوگو"), QStringLiteral("add_photo"), std::nullopt, [&] { ++picks; },
                            [&] { ++removes; });
    // isHidden() and not isVisible(): the tile itself is never shown, so isVisible() would be
    // false for the button in either case.
    EXPECT_TRUE(empty.removeButton()->isHidden());
    EXPECT_FALSE(empty.showsPicture());

    // Declared before the tile that uses the file, so the directory is deleted only after the tile
    // is gone.
    QTemporaryDir dir;
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(path));
    ImagePickerHolder withFile(QStringLiteral("انتخاب لوگو"), QStringLiteral("add_photo"), path, [&] { ++picks; },
                               [&] { ++removes; });
    EXPECT_FALSE(withFile.removeButton()->isHidden());
    EXPECT_TRUE(withFile.showsPicture());
    withFile.removeButton()->click();
    // The click only calls the callback; removing the file is left to whoever passed it in.
    EXPECT_EQ(removes, 1);
}

TEST(Shapes, ClipPathsFollowTheirBox)
{
    const QPainterPath wedge = Shape1::clip(QSizeF(100, 50));
    // The points lie a little inside the corners, so they don't test the outline itself.
    EXPECT_TRUE(wedge.contains(QPointF(98, 48))) << "the bottom right corner";
    EXPECT_FALSE(wedge.contains(QPointF(5, 5)));
    const QPainterPath wave = Shape2::clip(QSizeF(200, 50));
    EXPECT_TRUE(wave.contains(QPointF(10, 25)));
    EXPECT_FALSE(wave.contains(QPointF(190, 40)));
}

} // namespace

namespace {

// Every icon name a screen asks the kit for has a drawing of its own; an unknown name
// would show as a blank ring (the LAN address field, the draft bill's mark and the
// font list's lock once did).
class KitIconTest : public ::testing::TestWithParam<const char *> {};

TEST_P(KitIconTest, IsDrawnNotARing)
{
    EXPECT_TRUE(KitStyle::hasGlyph(QString::fromLatin1(GetParam()))) << GetParam();
}

// The lambda makes each icon's name the suffix of its test. GoogleTest wants these unique and made
// of letters, digits and underscores, so a name with a hyphen would need converting. An icon newly
// used by a screen is covered only once it is added here.
INSTANTIATE_TEST_SUITE_P(
    NamesInUse, KitIconTest,
    ::testing::Values("add", "add_photo", "analytics", "arrow_back", "arrow_forward", "barcode", "box", "calendar",
                      "category", "chart", "check", "check_circle", "close", "copy", "credit_card", "crop",
                      "date_range", "delete", "done", "dot", "down", "drink", "edit", "fastfood", "filter", "grid",
                      "history", "image", "info", "list", "lock", "menu", "person", "play_arrow", "power", "print",
                      "radio_off", "radio_on", "receipt", "redo", "request_quote", "search", "settings", "share",
                      "sort", "star", "tag", "undo", "up", "view_column", "wallet", "warning", "wifi"),
    [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST(KitIcon, AnUnknownNameIsTold)
{
    // The counterpart of the list above: without it, a hasGlyph that said yes to everything would
    // pass.
    EXPECT_FALSE(KitStyle::hasGlyph(QStringLiteral("no_such_icon")));
}

} // namespace
