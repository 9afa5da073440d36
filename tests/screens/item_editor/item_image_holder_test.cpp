// The one-picture field of the staff and customer editors: a picked file is copied as
// "resized-<name>" into the program's temporary folder, an unreadable one shows the
// broken-picture text and is logged, and only the field's own copies are ever deleted.
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "../shell_fixture.h"
#include "common/image/item_image_holder.h"
#include "common/image/picked_picture.h"
#include "common/widgets/custom_text_field.h"
#include "screens/customer_screen/add_customer_screen.h"
#include "screens/customer_screen/services/customer_tools.h"
#include "services/yurn_boxes.h"

namespace {

class ImageHolderTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(files.isValid());
        ItemImageHolder::setFilePicker([this](QWidget *, std::function<void(const std::optional<QString> &)> done) {
            ++picks;
            done(nextPick);
        });
    }
    void TearDown() override
    {
        ItemImageHolder::setFilePicker({});
        ShellTest::TearDown();
    }
    QString picture(const QString &name)
    {
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QTemporaryDir files;
    std::optional<QString> nextPick;
    int picks = 0;
};

} // namespace

TEST_F(ImageHolderTest, PickedFileIsCopiedIntoTheTemporaryFolder)
{
    std::optional<QString> reported;
    int calls = 0;
    ItemImageHolder holder(std::nullopt, [&](const std::optional<QString> &p) {
        reported = p;
        ++calls;
    });
    EXPECT_EQ(holder.placeholderText(), QStringLiteral("افزودن تصویر"));
    nextPick = picture(QStringLiteral("cake.jpg"));
    holder.pick();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(reported);
    EXPECT_TRUE(reported->endsWith(QStringLiteral("/resized-cake.jpg")));
    EXPECT_TRUE(QFile::exists(*reported));
    EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("resized-cake.jpg")))) << "nothing lands beside the picked file";
    EXPECT_TRUE(PickedPicture::isOwnCopy(*reported));
    EXPECT_FALSE(holder.isProcessing());

    // With a picture shown a tap picks nothing; delete removes the own copy.
    holder.setPath(reported);
    EXPECT_TRUE(holder.placeholderText().isEmpty());
    holder.pick();
    EXPECT_EQ(picks, 1);
    const QString copy = *reported;
    holder.deletePicture();
    EXPECT_FALSE(reported);
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(ImageHolderTest, CancelAndForeignFiles)
{
    int calls = 0;
    std::optional<QString> reported = QStringLiteral("x");
    ItemImageHolder holder(std::nullopt, [&](const std::optional<QString> &p) {
        reported = p;
        ++calls;
    });
    nextPick = std::nullopt;
    holder.pick();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(holder.placeholderText(), QStringLiteral("افزودن تصویر"));

    // A picture stored elsewhere (a customer's saved picture) is never deleted here.
    const QString stored = picture(QStringLiteral("saved.png"));
    holder.setPath(stored);
    holder.deletePicture();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(reported);
    EXPECT_TRUE(QFile::exists(stored));

    // A pick that cannot be copied is reported and leaves no picture.
    nextPick = files.filePath(QStringLiteral("gone.png"));
    holder.setPath(std::nullopt);
    holder.pick();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(holder.isProcessing());
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("ItemImageHolder widget error")));
}

// A file that is no picture (a text file named .png) is refused with its reason, as the
// shop logo refuses one: no copy, no picture, nothing reported.
TEST_F(ImageHolderTest, AFileThatIsNoPictureIsRefused)
{
    int calls = 0;
    ItemImageHolder holder(std::nullopt, [&](const std::optional<QString> &) { ++calls; });
    const QString notes = files.filePath(QStringLiteral("menu.png"));
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("espresso 65000\n");
    }
    nextPick = notes;
    holder.pick();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(holder.isProcessing());
    EXPECT_EQ(holder.placeholderText(), QStringLiteral("افزودن تصویر"));
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("فایل انتخاب شده تصویر نیست"))) << snackTexts().join(u'|').toStdString();
}

TEST_F(ImageHolderTest, MissingFileShowsTheBrokenText)
{
    const auto before = YurnBoxes::getBugs().length();
    ItemImageHolder holder(files.filePath(QStringLiteral("missing.jpg")), {});
    EXPECT_EQ(holder.placeholderText(), QStringLiteral("بارگذاری تصویر با مشکل مواجه شده است"));
    EXPECT_EQ(YurnBoxes::getBugs().length(), before + 1);
}

TEST_F(ImageHolderTest, CustomerEditorUsesIt)
{
    auto *screen = open<AddCustomerScreen>(QStringLiteral("/addCustomerScreen"));
    ASSERT_NE(screen, nullptr);
    auto *holder = screen->findChild<ItemImageHolder *>(QStringLiteral("customerPicture"));
    ASSERT_NE(holder, nullptr);
    nextPick = picture(QStringLiteral("face.png"));
    holder->pick();
    ASSERT_TRUE(screen->picturePath());
    EXPECT_TRUE(screen->picturePath()->endsWith(QStringLiteral("resized-face.png")));
    EXPECT_EQ(holder->path(), screen->picturePath());

    // Adding one customer after another: the picture goes with the customer saved, and
    // the form starts the next one without it.
    screen->field(QStringLiteral("name"))->setText(QStringLiteral("Ali"));
    ASSERT_TRUE(screen->save());
    ASSERT_EQ(YurnBoxes::getCustomers().length(), 1u);
    const auto first = YurnBoxes::getCustomers().getAt(0);
    ASSERT_TRUE(first->image.has_value());
    EXPECT_TRUE(QFile::exists(*CustomerTools::picturePath(first->image)));
    EXPECT_FALSE(screen->picturePath().has_value());
    EXPECT_FALSE(holder->path().has_value());
    screen->field(QStringLiteral("name"))->setText(QStringLiteral("Sara"));
    ASSERT_TRUE(screen->save());
    for (const auto &c : YurnBoxes::getCustomers().values())
        if (c->name == QStringLiteral("Sara"))
            EXPECT_FALSE(c->image.has_value()) << "the next customer gets no picture of the last";
}
