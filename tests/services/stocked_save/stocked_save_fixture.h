#pragma once

// A store opened the way the program starts, on a file layer that fails on demand, for
// the tests of saves that move stock through the save journal.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "../../screens/orders/order_fixture.h"
#include "../../yurn/engine_test_support.h"
#include "../test_store.h"
#include "services/stocked_save/stocked_save.h"

class StockedSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env = std::make_shared<yurn::test::FaultyEnv>();
        yurn::Yurn::instance().setEnv(env);
        open();
    }
    void TearDown() override
    {
        close();
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }
    void open()
    {
        Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")),
                                                     dir.filePath(QStringLiteral("downloads"))});
        startUp = std::make_unique<StartUp>();
        startUp->setAdapterRegistration(&testing_store::registerAdapters);
        ASSERT_TRUE(startUp->run()) << startUp->stopMessageEnglish().toStdString();
    }
    void close()
    {
        testing_store::drainEvents();
        StartUp::shutdown();
        AppProviders::reset();
        startUp.reset();
        Address::setBaseFolders(std::nullopt);
    }
    void failWritesTo(const std::string &boxFile)
    {
        env->beforeWrite = [boxFile](const std::string &path) {
            if (path.find(boxFile) != std::string::npos)
                yurn::test::injectedFault(path);
        };
    }
    QByteArray journal() const
    {
        QFile f(QString::fromStdString(StockedSave::journalPath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::shared_ptr<yurn::test::FaultyEnv> env;
    std::unique_ptr<StartUp> startUp;
};
