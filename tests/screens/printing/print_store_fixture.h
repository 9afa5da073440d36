#pragma once

// A real store in a temporary folder with the user-facing messages captured, for the
// print service and the settings editor (no screens).

#include "../../services/test_store.h"
#include "constants/user_messages.h"

namespace print_test {

class PrintStoreTest : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        UserMessages::setSnackSink([this](QObject *, const QString &m, SnackType) { snacks << m; });
    }
    void TearDown() override
    {
        UserMessages::setSnackSink({});
        StoreTest::TearDown();
    }
    QStringList snackTexts() const { return snacks; }

    QStringList snacks;
};

} // namespace print_test
