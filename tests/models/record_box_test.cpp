// Records stored in real boxes: written, the box closed and opened again, read back equal.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "models/register_adapters.h"
#include "record_samples.h"
#include "util/executor.h"

namespace {

// Declared without a body, so a type added to StoredTypes without a specialisation below stops the
// build instead of being tested with an empty record.
template <class T>
T storedSample();
template <> PriceHistory storedSample<PriceHistory>() { return samples::priceHistory(); }
template <> RawWare storedSample<RawWare>() { return samples::rawWare(); }
template <> Item storedSample<Item>() { return samples::item(); }
template <> Payment storedSample<Payment>() { return samples::payment(); }
template <> User storedSample<User>() { return samples::user(); }
template <> Purchase storedSample<Purchase>() { return samples::purchase(); }
template <> ExpenseItem storedSample<ExpenseItem>() { return samples::expenseItem(); }
template <> Bill storedSample<Bill>() { return samples::bill(); }
template <> Order storedSample<Order>() { return samples::order(); }
template <> Shop storedSample<Shop>() { return samples::shop(); }
template <> Category storedSample<Category>() { return samples::category(); }
template <> Note storedSample<Note>() { return samples::note(); }
template <> Notice storedSample<Notice>() { return samples::notice(); }
template <> Bug storedSample<Bug>() { return samples::bug(); }
template <> Device storedSample<Device>() { return samples::device(); }
template <> Pack storedSample<Pack>() { return samples::pack(); }
template <> DB storedSample<DB>() { return samples::db(); }
template <> PrintSettings storedSample<PrintSettings>() { return samples::printSettings(); }
template <> InvoicePrintModel storedSample<InvoicePrintModel>() { return samples::invoicePrintModel(); }

// A fresh engine with the record adapters, over a temporary store folder.
class StoreFixture
{
public:
    // The executor is a member with an initialiser, so it exists before this body runs. The
    // adapters are registered here so that they are in place before any test opens a box; an
    // engine without them throws on opening a box that holds records, as the last but one test
    // shows.
    StoreFixture()
    {
        engine = std::make_unique<yurn::YurnImpl>();
        engine->setExecutor(executor);
        RecordAdapters::registerAllAdapters(*engine);
    }
    // Closes the boxes while the folder still exists. The members are then destroyed in reverse
    // order: engine, executor, and finally the folder.
    ~StoreFixture() { engine->closeAll(); }

    // Closes every box and starts a new engine, as a new run of the program would.
    void restart()
    {
        // Closing comes first because the new engine opens the same folder. The assignment below
        // destroys the old engine, so a test must open its box again after restart() and not go on
        // using the earlier handle.
        engine->closeAll();
        engine = std::make_unique<yurn::YurnImpl>();
        engine->setExecutor(executor);
        RecordAdapters::registerAllAdapters(*engine);
    }
    std::string folder() const { return dir.path().toStdString(); }

    // Declared first and so destroyed last: the folder is removed from disk only after the engine
    // is gone.
    QTemporaryDir dir;
    std::shared_ptr<yurn::ManualExecutor> executor = std::make_shared<yurn::ManualExecutor>();
    std::unique_ptr<yurn::YurnImpl> engine;
};

} // namespace

// An empty fixture: it only carries the type parameter, so that the test body below runs once for
// each entry of StoredTypes.
template <class T>
class RecordInBox : public ::testing::Test
{
};

using StoredTypes = ::testing::Types<PriceHistory, RawWare, Item, Payment, User, Purchase, ExpenseItem,
                                     Bill, Order, Shop, Category, Note, Notice, Bug, Device, Pack, DB,
                                     PrintSettings, InvoicePrintModel>;
TYPED_TEST_SUITE(RecordInBox, StoredTypes);

TYPED_TEST(RecordInBox, ReadsBackEqualAfterReopening)
{
    StoreFixture store;
    ASSERT_TRUE(store.dir.isValid());
    const TypeParam put = storedSample<TypeParam>();
    // The expected value is the stored form of the sample, not the sample itself, since coding may
    // change a record on its way through.
    const TypeParam original = samples::storedForm(put);
    {
        // The inner scope ends the life of this handle and of the record before the engine is
        // replaced.
        auto box = store.engine->template openBox<TypeParam>("records_db", store.folder());
        auto record = std::make_shared<TypeParam>(put);
        box.put("a", record);
        EXPECT_TRUE(record->isInBox());
        // The record under "a" is already bound to its place in the box, so the integer key gets
        // an object of its own. With it, both text and integer keys are read back.
        box.put(7, std::make_shared<TypeParam>(put));
    }
    store.restart();
    auto box = store.engine->template openBox<TypeParam>("records_db", store.folder());
    ASSERT_EQ(box.length(), 2u);
    const std::shared_ptr<TypeParam> back = box.get("a");
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == original);
    EXPECT_TRUE(back->isInBox());
    EXPECT_TRUE(*box.get(7) == original);
}

TEST(RecordStore, InvoiceSettingsAreCreatedOnFirstLoadAndReset)
{
    StoreFixture store;
    auto box = store.engine->openBox<InvoicePrintModel>("invoice_print_settings_db", store.folder());
    // Loading from an empty box has a side effect: it stores the default settings under
    // "settings", which is why the length is 1 afterwards.
    const auto first = InvoicePrintSettings::load(box);
    EXPECT_TRUE(*first == InvoicePrintModel());
    EXPECT_EQ(box.length(), 1u);
    EXPECT_TRUE(box.containsKey("settings"));
    EXPECT_EQ(InvoicePrintSettings::load(box), first); // the stored instance, nothing written

    first->pageSize = QStringLiteral("pA4");
    InvoicePrintSettings::save(box, first);
    store.restart();
    box = store.engine->openBox<InvoicePrintModel>("invoice_print_settings_db", store.folder());
    EXPECT_EQ(InvoicePrintSettings::load(box)->pageSize, QStringLiteral("pA4"));
    // Comparing the returned object alone would not show that the box was changed, so the next
    // line loads again and finds "pA4" gone there too.
    EXPECT_TRUE(*InvoicePrintSettings::reset(box) == InvoicePrintModel());
    EXPECT_TRUE(*InvoicePrintSettings::load(box) == InvoicePrintModel());
}

TEST(RecordStore, WareListSettingsStartFromDefaultsWithoutStoringThem)
{
    StoreFixture store;
    auto box = store.engine->openBox<PrintSettings>("print_settings_db", store.folder());
    // Unlike the invoice settings, these defaults are handed out without being put in the box. A
    // change to them is lost unless save() is called.
    const auto settings = PrintSettings::loadOrDefault(box);
    EXPECT_TRUE(*settings == PrintSettings());
    EXPECT_TRUE(box.isEmpty());
    settings->printType = QStringLiteral("simple");
    PrintSettings::save(box, settings);
    store.restart();
    box = store.engine->openBox<PrintSettings>("print_settings_db", store.folder());
    EXPECT_EQ(PrintSettings::loadOrDefault(box)->printType, QStringLiteral("simple"));
}

TEST(RecordStore, StoredRecordSavesItselfUnderItsKey)
{
    StoreFixture store;
    auto box = store.engine->openBox<Note>("note_db", store.folder());
    auto note = std::make_shared<Note>(samples::note());
    box.put(note->noteId->toStdString(), note);
    note->title = QStringLiteral("changed");
    // No box or key is passed: put() bound the note to its place, and save() writes there. The
    // note made on the spot at the end of the test was never put, so its save() throws.
    note->save();
    store.restart();
    box = store.engine->openBox<Note>("note_db", store.folder());
    EXPECT_EQ(box.get("n-1")->title, QStringLiteral("changed"));
    EXPECT_THROW(Note().save(), yurn::YurnError);
}

TEST(RecordStore, BoxThatHoldsAnUnreadableRecordFailsToOpen)
{
    StoreFixture store;
    {
        auto box = store.engine->openBox<Category>("item_categories_db", store.folder());
        box.put("group:a", std::make_shared<Category>(QStringLiteral("a")));
    }
    // A new run that knows no category adapter cannot read the box.
    store.engine->closeAll();
    // Built by hand because restart() would register the adapters, and the box would then open
    // normally.
    store.engine = std::make_unique<yurn::YurnImpl>();
    store.engine->setExecutor(store.executor);
    // The failure comes from opening and not from a later get(), so one record without an adapter
    // makes the whole box unavailable.
    EXPECT_ANY_THROW(store.engine->openBox<Category>("item_categories_db", store.folder()));
}

TEST(RecordStore, MovedRecordIsANewObjectAndTheOneMovedFromStaysBound)
{
    StoreFixture store;
    auto box = store.engine->openBox<Note>("note_db", store.folder());
    auto note = std::make_shared<Note>(samples::note());
    box.put(note->noteId->toStdString(), note);

    // Moved out like a copy: the new record is in no box, with every field.
    Note moved(std::move(*note));
    EXPECT_EQ(moved, samples::note());
    EXPECT_FALSE(moved.isInBox());
    // The binding to a box does not travel with the fields, so the new object has no place to save
    // to. Move assignment, checked next, follows the same rule.
    EXPECT_THROW(moved.save(), yurn::YurnError);
    Note assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned, samples::note());
    EXPECT_FALSE(assigned.isInBox());

    // The record moved from stays the box's, and takes fields again.
    ASSERT_TRUE(note->isInBox());
    *note = assigned;
    // The assignment above refilled the fields and left the binding alone, so save() still writes
    // under "n-1". The title shows the later change, the subtitle what came back through the
    // assignment.
    note->title = QStringLiteral("after the move");
    note->save();
    store.restart();
    box = store.engine->openBox<Note>("note_db", store.folder());
    EXPECT_EQ(box.get("n-1")->title, QStringLiteral("after the move"));
    EXPECT_EQ(box.get("n-1")->subTitle, samples::note().subTitle);
}
