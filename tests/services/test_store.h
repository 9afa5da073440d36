#pragma once

// A real store in a temporary folder, opened the way the program starts, for tests of
// code that reads and writes the program's boxes.

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "constants/start_up.h"
#include "models/register_adapters.h"
#include "providers/app_providers.h"
#include "box/held_values.h"
#include "registry/yurn.h"
#include "services/address.h"

namespace testing_store {

// Registers the record adapters afresh (a second registration of an id is refused).
inline void registerAdapters()
{
    yurn::Yurn::instance().resetAdapters();
    RecordAdapters::registerAllAdapters();
}

// Lets queued events (change notifications, single-shot timers) run.
inline void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")),
                                                     dir.filePath(QStringLiteral("downloads"))});
        startUp.setAdapterRegistration(&registerAdapters);
        ASSERT_TRUE(startUp.run()) << startUp.stopMessageEnglish().toStdString();
    }

    void TearDown() override
    {
        drainEvents();
        StartUp::shutdown();
        AppProviders::reset();
        Address::setBaseFolders(std::nullopt);
    }

    QString storeFolder() const { return *Address::yurnDirectory(); }

    // The box `name` closed and opened again: its records lie in their stored bytes.
    template <class R>
    void reopenBox(yurn::Box<R> box, const std::string &name)
    {
        const QString folder = storeFolder();
        box.close();
        yurn::Yurn::openBox<R>(name, folder.toStdString());
    }

    QTemporaryDir dir;
    StartUp startUp;
};

// How many of the box's records it holds decoded.
inline int decodedIn(const yurn::BoxImpl &box)
{
    int decoded = 0;
    yurn::forEachHeld(box, [&](const yurn::Key &, const yurn::HeldValue &held) {
        decoded += held.decoded ? 1 : 0;
        return true;
    });
    return decoded;
}

} // namespace testing_store
