/*
 * Runs CounterLogic over a table of typed texts and compares the exact string it returns for a
 * step up, a step down or leaving the field. A row carries the kind of number, the step, the
 * bounds and the expected text, and the test builds a new logic object from it, so rows share no
 * state and their order does not matter. Results are expected in Persian digits, grouped by
 * thousands, whatever digits went in.
 */
#include "common/widgets/counter_logic.h"

#include <gtest/gtest.h>

namespace {

enum class Action { up, down, leave };

// Rows below are filled in by position, so the order of these members is part of the table. The
// two texts are UTF-8 and must be decoded as such before they are compared.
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
    // Stays null when an Action has no case below, so a row using it fails against its non-empty
    // expected text.
    QString result;
    switch (c.action) {
    case Action::up: result = logic.up(text); break;
    case Action::down: result = logic.down(text); break;
    case Action::leave: result = logic.normalised(text); break;
    }
    EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.text;
}

// An empty or unreadable text counts as the lower bound: with step 0.1 and minimum 0.1, "" stepped
// up gives 0.2. A step up is held to the upper bound only: 2 within 8 to 24 becomes 2.5, not 8.
// Whole numbers lose their fraction before the step, so 2.7 becomes 2 and then 3.
INSTANTIATE_TEST_SUITE_P(Table, CounterSteps, ::testing::Values(
    CounterCase{false, 1, 0, 1000000, "1", Action::down, "۰"},
    CounterCase{false, 1, 0, 1000000, "5", Action::down, "۴"},
    CounterCase{false, 1, 0, 1000000, "5", Action::up, "۶"},
    CounterCase{false, 1, 0, 1000000, "", Action::up, "۱"},
    CounterCase{false, 1, 0, 1000000, "", Action::leave, "۰"},
    CounterCase{false, 1, 0, 1000000, "abc", Action::down, "۰"},
    CounterCase{false, 1, 0, 100, "150", Action::leave, "۱۰۰"},
    CounterCase{false, 1, 0, 100, "150", Action::up, "۱۰۰"},
    CounterCase{false, 1, 0, 100, "-4", Action::leave, "۰"},
    CounterCase{false, 1, 0, 100, "2.7", Action::up, "۳"},       // fraction cut
    CounterCase{false, 1, 0, 100, "7.9", Action::leave, "۷"},
    CounterCase{false, 1, 0, 1000000, "999999", Action::up, "۱,۰۰۰,۰۰۰"},
    CounterCase{true, 0.5, 8, 24, "2", Action::up, "۲.۵"},
    CounterCase{true, 0.5, 0, 24, "23.5", Action::up, "۲۴"},
    CounterCase{true, 0.5, 0, 24, "23.7", Action::up, "۲۴"},
    CounterCase{true, 1, 0, 100, "150", Action::leave, "۱۰۰"},
    CounterCase{true, 1, 0, 100, "1.5", Action::leave, "۱.۵"},
    CounterCase{true, 1, 0, 100, "2", Action::leave, "۲"},
    CounterCase{true, 1, 0, 100, "1e1", Action::leave, "۱۰"},
    CounterCase{true, 0.1, 0.1, 1, "", Action::up, "۰.۲"},
    CounterCase{true, 0.1, 0.1, 1, "0.15", Action::down, "۰.۱"},
    CounterCase{true, 0.5, 8, 24, "", Action::leave, "۸"},
    CounterCase{true, 1, 0, 100, "3.25", Action::down, "۲.۲۵"},
    CounterCase{true, 1, 0, 5000, "0.1", Action::up, "۱.۱"},      // no float noise
    CounterCase{true, 1, 0, 1000000, "1.2345", Action::up, "۲.۲۳۴۵"}, // the fraction kept
    CounterCase{true, 1, 0, 100, "12.3456", Action::down, "۱۱.۳۴۵۶"},
    // Typed on a Persian keyboard: the value, not the lower bound.
    CounterCase{false, 1, 0, 100, "۱۲", Action::leave, "۱۲"},
    CounterCase{false, 1, 0, 100, "۱۲", Action::up, "۱۳"},
    CounterCase{false, 1, 0, 100, "٤٥", Action::down, "۴۴"},
    CounterCase{true, 0.5, 0, 24, "۲٫۵", Action::leave, "۲.۵"},
    CounterCase{true, 1, 0, 100, "۱۵۰", Action::leave, "۱۰۰"},
    // What the field wrote is read back: group separators are no part of the value.
    CounterCase{false, 1, 0, 1000000, "۱,۰۰۰", Action::up, "۱,۰۰۱"},
    CounterCase{true, 1, 0, 1000000, "۱٬۲۵۰٫۵", Action::leave, "۱,۲۵۰.۵"}));

} // namespace
