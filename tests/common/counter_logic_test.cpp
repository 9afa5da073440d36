#include "common/widgets/counter_logic.h"

#include <gtest/gtest.h>

namespace {

enum class Action { up, down, leave };

struct CounterCase {
    bool isDouble;
    double step, min, max;
    const char *text;
    Action action;
    const char *expected;
};

class CounterSteps : public ::testing::TestWithParam<CounterCase> {};

TEST_P(CounterSteps, StepsAndClamps)
{
    const CounterCase c = GetParam();
    const CounterLogic logic(c.isDouble, c.step, c.min, c.max);
    const QString text = QString::fromUtf8(c.text);
    QString result;
    switch (c.action) {
    case Action::up: result = logic.up(text); break;
    case Action::down: result = logic.down(text); break;
    case Action::leave: result = logic.normalised(text); break;
    }
    EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, CounterSteps, ::testing::Values(
    CounterCase{false, 1, 0, 1000000, "1", Action::down, "0"},
    CounterCase{false, 1, 0, 1000000, "5", Action::down, "4"},
    CounterCase{false, 1, 0, 1000000, "5", Action::up, "6"},
    CounterCase{false, 1, 0, 1000000, "", Action::up, "1"},
    CounterCase{false, 1, 0, 1000000, "", Action::leave, "0"},
    CounterCase{false, 1, 0, 1000000, "abc", Action::down, "0"},
    CounterCase{false, 1, 0, 100, "150", Action::leave, "100"},
    CounterCase{false, 1, 0, 100, "150", Action::up, "100"},
    CounterCase{false, 1, 0, 100, "-4", Action::leave, "0"},
    CounterCase{false, 1, 0, 100, "2.7", Action::up, "3"},       // fraction cut
    CounterCase{false, 1, 0, 100, "7.9", Action::leave, "7"},
    CounterCase{false, 1, 0, 1000000, "999999", Action::up, "1000000"},
    CounterCase{true, 0.5, 8, 24, "2", Action::up, "2.50"},
    CounterCase{true, 0.5, 0, 24, "23.5", Action::up, "24.0"},
    CounterCase{true, 0.5, 0, 24, "23.7", Action::up, "24.0"},
    CounterCase{true, 1, 0, 100, "150", Action::leave, "100.0"},
    CounterCase{true, 1, 0, 100, "1.5", Action::leave, "1.5"},
    CounterCase{true, 1, 0, 100, "2", Action::leave, "2.0"},
    CounterCase{true, 1, 0, 100, "1e1", Action::leave, "10.0"},
    CounterCase{true, 0.1, 0.1, 1, "", Action::up, "0.20"},
    CounterCase{true, 0.1, 0.1, 1, "0.15", Action::down, "0.1"},
    CounterCase{true, 0.5, 8, 24, "", Action::leave, "8.0"},
    CounterCase{true, 1, 0, 100, "3.25", Action::down, "2.25"},
    // Typed on a Persian keyboard: the value, not the lower bound.
    CounterCase{false, 1, 0, 100, "۱۲", Action::leave, "12"},
    CounterCase{false, 1, 0, 100, "۱۲", Action::up, "13"},
    CounterCase{false, 1, 0, 100, "٤٥", Action::down, "44"},
    CounterCase{true, 0.5, 0, 24, "۲٫۵", Action::leave, "2.5"},
    CounterCase{true, 1, 0, 100, "۱۵۰", Action::leave, "100.0"}));

} // namespace
