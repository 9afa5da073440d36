#pragma once

#include "common/widgets/counter_logic.h"
#include "common/widgets/number_field.h"
#include "constants/typed_number.h"

#include <QWidget>

#include <functional>

class QLabel;
class MiniButton;

// The options of CounterTextfield, with their usual values.
struct CounterTextfieldOptions {
    bool isDouble = false;
    bool enable = true;
    QString label;
    QString suffixText;
    std::function<void(const QString &)> onChanged;
    double borderRadius = 20;
    double step = 1;
    double minValue = 0;
    double maxValue = 1e15;
    QString icon;
};

// A compact 200 × 40 number field with an up and a down arrow. Arrows step within the
// bounds and report the new text; leaving the field writes the value back clamped,
// without reporting it. Typing is reported as typed.
class CounterTextfield : public QWidget {
    Q_OBJECT
public:
    using Options = CounterTextfieldOptions;
    explicit CounterTextfield(Options options, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // The unit beside the number ("گرم"); none when empty.
    void setSuffixText(const QString &text);
    QString suffixText() const;
    NumberField *lineEdit() const { return m_edit; }
    // The text read under the counter's bounds: its value, or why it has none.
    TypedNumber reading() const;
    MiniButton *upButton() const { return m_up; }
    MiniButton *downButton() const { return m_down; }
    const CounterLogic &logic() const { return m_logic; }

    void stepUp();
    void stepDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report(const QString &text);
    Options m_options;
    CounterLogic m_logic;
    NumberField *m_edit;
    QLabel *m_suffix;
    MiniButton *m_up;
    MiniButton *m_down;
};
