// Stored objects (save, delete, binding) and reference lists.
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "object/yurn_list.h"

using namespace yurn;
using namespace yurn::test;

namespace {
// Each test starts with a new engine and two open boxes in a directory of its own. The directory
// is declared first, so it is destroyed last, after the boxes and the engine that use its files.
class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = std::make_unique<YurnImpl>();
        engine->registerAdapter(std::make_shared<NoteAdapter>());
        notes = engine->openBox<Note>("notes", dir.path());
        other = engine->openBox<Note>("other", dir.path());
    }
    TempDir dir;
    std::unique_ptr<YurnImpl> engine;
    Box<Note> notes, other;
};

// Gives the message of the YurnError that the call throws, or an empty string when it throws
// nothing. Comparing with a non-empty text therefore checks both that the call failed and why.
// Other exceptions pass through and fail the test.
std::string messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const YurnError &e) {
        return e.message();
    }
    return "";
}
} // namespace

TEST_F(ObjectsTest, SaveAndDeleteThroughTheObject)
{
    auto n = makeNote("a", 1);
    EXPECT_EQ(messageOf([&] { n->save(); }), "This object is currently not in a box.");
    notes.put("k", n);
    EXPECT_EQ(n->key(), Key("k"));
    n->amount = 5;
    n->save();
    engine = std::make_unique<YurnImpl>(); // closes both boxes
    engine->registerAdapter(std::make_shared<NoteAdapter>());
    notes = engine->openBox<Note>("notes", dir.path());
    auto read = notes.get("k");
    ASSERT_TRUE(read);
    // The new engine knows the note only from the file, so the 5 proves that save() wrote the
    // changed amount under the key given by put().
    EXPECT_DOUBLE_EQ(read->amount, 5);
    EXPECT_EQ(read->box(), notes.impl());
    read->deleteFromBox();
    EXPECT_FALSE(notes.containsKey("k"));
    EXPECT_FALSE(read->isInBox());
}

TEST_F(ObjectsTest, ReplacedObjectIsNoLongerInTheBox)
{
    auto held = makeNote("held");
    notes.put(1, held);
    // Replacing the value unbinds the old object. Were it still bound, its save() would overwrite
    // the newer note under key 1.
    notes.put(1, makeNote("newer"));
    EXPECT_EQ(messageOf([&] { held->save(); }), "This object is currently not in a box.");
    EXPECT_EQ(messageOf([&] { held->deleteFromBox(); }), "This object is currently not in a box.");
    auto same = notes.get(1);
    notes.put(1, same); // the very same object again is accepted
    EXPECT_TRUE(same->isInBox());
}

TEST_F(ObjectsTest, OneObjectCannotGoUnderTwoKeysOrBoxes)
{
    auto n = makeNote("n");
    notes.put(1, n);
    EXPECT_EQ(messageOf([&] { other.put(1, n); }),
              "The same instance of an YurnObject cannot be stored in two different boxes.");
    EXPECT_EQ(messageOf([&] { notes.put(2, n); }),
              "The same instance of an YurnObject cannot be stored with two different keys (\"1\" and \"2\").");
    // Both refused puts must leave the first binding as it was.
    EXPECT_EQ(n->key(), Key(1));
    EXPECT_EQ(n->box(), notes.impl());
    EXPECT_FALSE(notes.containsKey(2));
}

TEST_F(ObjectsTest, RefusedFrameStopsTheWholeBatch)
{
    auto n = makeNote("n");
    notes.put(1, n);
    const auto sizeBefore = readBytes(dir.file("notes.yurn")).size();
    // The note under key 5 is acceptable and comes first, but n already belongs to key 1. All
    // frames therefore have to be checked before the first is applied; otherwise key 5 would be
    // left behind.
    EXPECT_THROW(notes.putAll({{5, makeNote("fresh")}, {2, n}}), YurnError);
    EXPECT_FALSE(notes.containsKey(5));
    EXPECT_EQ(notes.length(), 1u);
    EXPECT_EQ(readBytes(dir.file("notes.yurn")).size(), sizeBefore);
}

TEST_F(ObjectsTest, ClearUnbindsObjects)
{
    auto n = makeNote("n");
    notes.put(1, n);
    notes.clear();
    EXPECT_FALSE(n->isInBox());
    notes.put(7, n); // can be bound again anywhere
    EXPECT_EQ(n->key(), Key(7));
}

TEST_F(ObjectsTest, ReferenceListsResolveSkipAndPrune)
{
    auto a = makeNote("a"), b = makeNote("b"), c = makeNote("c");
    notes.putAll({{1, a}, {2, b}, {3, c}});
    // Key 9 is not in the box, so it is skipped. The others resolve in the list's order, 3 before
    // 1, not in key order.
    auto list = std::make_shared<YurnListImpl>(engine.get(), "notes", std::vector<Key>{Key(3), Key(9), Key(1)});
    const auto &objects = list->delegate();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].get(), c.get());
    EXPECT_EQ(objects[1].get(), a.get());
    notes.deleteKey(3);
    // Deleting the note from its box also takes it out of the list, without a call on the list
    // itself.
    EXPECT_EQ(list->length(), 1u);
    // A list refers to its objects by key, so a note that is in no box cannot be added. The length
    // of 2 below shows that the refused note left no entry.
    EXPECT_THROW(list->add(makeNote("free")), YurnError);
    list->add(b);
    EXPECT_EQ(list->length(), 2u);

}

TEST_F(ObjectsTest, ReferenceListsAreStoredAsBoxNameAndKeys)
{
    auto a = makeNote("a"), b = makeNote("b");
    // One integer and one string key, so that both kinds pass through the file.
    notes.putAll({{1, a}, {"x", b}});
    auto list = std::make_shared<YurnListImpl>(notes.impl());
    list->addAll({b, a});
    auto mixed = engine->openBox("mixed", dir.path());
    mixed.put(0, Value(list));
    mixed.close();
    auto again = engine->openBox("mixed", dir.path());
    const Value stored = again.get(0);
    ASSERT_EQ(stored.kind(), Value::Kind::YurnList);
    const auto &objects = stored.asYurnList()->delegate();
    ASSERT_EQ(objects.size(), 2u);
    // The pointers are equal: the reopened list finds the notes already live in their box rather
    // than making copies.
    EXPECT_EQ(objects[0].get(), b.get());
    EXPECT_EQ(objects[1].get(), a.get());
}

TEST_F(ObjectsTest, ReferenceListOfClosedBoxFails)
{
    // Building a list for a box that is not open succeeds; the box is looked up only when the
    // objects are asked for.
    auto list = std::make_shared<YurnListImpl>(engine.get(), "nowhere", std::vector<Key>{Key(1)});
    EXPECT_EQ(messageOf([&] { list->delegate(); }), "To use this list, you have to open the box \"nowhere\" first.");
}
