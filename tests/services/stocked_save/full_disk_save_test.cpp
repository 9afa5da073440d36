// Saves of an order and its stock on a disk that fills part way through them.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../yurn/full_disk_env.h"
#include "services/stocked_save/stocked_save.h"
#include "stocked_save_fixture.h"

using namespace order_fixture;

namespace {

class FullDiskSaveTest : public StockedSaveTest {
protected:
    void SetUp() override
    {
        disk = std::make_shared<yurn::test::FullDiskEnv>();
        disk->skipSync = true; // durability is not under test here, room is
        env = disk;
        yurn::Yurn::instance().setEnv(env);
        open();
    }
    void TearDown() override
    {
        disk->setRoom(std::nullopt);
        StockedSaveTest::TearDown();
    }
    std::shared_ptr<yurn::test::FullDiskEnv> disk;
};

bool grewFile(const std::vector<std::string> &grown, const char *name)
{
    return std::any_of(grown.begin(), grown.end(), [name](const std::string &p) { return p.find(name) != std::string::npos; });
}

} // namespace

// The disk is full at every point of a save in turn (its room grown a few bytes at a
// time): each save told as failed leaves the stock and the orders as they were, there and
// then and after a restart with room made, which finishes nothing and tells nothing; the
// first save the room holds goes through.
TEST_F(FullDiskSaveTest, ASaveRefusedOnAFullDiskLeavesNoTrace)
{
    storeWare("A", 100);
    storeWare("B", 50);
    const auto shaped = [] {
        return order({line("x", 2, 0, {ingredient("A", 1), ingredient("B", 0.5)}), line("y", 1, 0, {ingredient("A", 3)})}, 7);
    };
    disk->takeUsed();
    StockedSave::saveOrder(shaped());
    const std::int64_t need = disk->takeUsed();
    const double a = stock("A");
    const double b = stock("B");

    std::vector<std::shared_ptr<Order>> refused;
    int afterWares = 0; // refused after the wares had moved
    std::shared_ptr<Order> stored;
    for (std::int64_t room = 0; room <= need + 16384 && !stored; room += 8) {
        auto o = shaped();
        disk->setRoom(room);
        disk->takeUsed();
        try {
            StockedSave::saveOrder(o);
            stored = o;
        } catch (const std::exception &) {
            std::vector<std::string> grown;
            disk->takeUsed(&grown);
            afterWares += grewFile(grown, "ware_db") ? 1 : 0;
            refused.push_back(o);
            ASSERT_DOUBLE_EQ(stock("A"), a) << "room " << room;
            ASSERT_DOUBLE_EQ(stock("B"), b) << "room " << room;
            ASSERT_FALSE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString())) << "room " << room;
        }
    }
    disk->setRoom(std::nullopt);
    ASSERT_TRUE(stored) << "no room held a save of " << need << " bytes";
    EXPECT_GT(afterWares, 0) << "no save was refused once its wares had moved";
    EXPECT_DOUBLE_EQ(stock("A"), a - 5);
    EXPECT_DOUBLE_EQ(stock("B"), b - 1);

    close();
    open();
    EXPECT_TRUE(startUp->journalMessage().isEmpty()) << startUp->journalMessage().toStdString();
    EXPECT_DOUBLE_EQ(stock("A"), a - 5);
    EXPECT_DOUBLE_EQ(stock("B"), b - 1);
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey(stored->orderId.toStdString()));
    for (const auto &o : refused)
        ASSERT_FALSE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString())) << "finished later";
    EXPECT_EQ(YurnBoxes::getOrders().length(), 2u);
}
