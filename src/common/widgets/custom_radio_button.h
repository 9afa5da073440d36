#pragma once

#include "common/widgets/button_logic.h"

#include <QWidget>

#include <functional>

class QPushButton;

// The payment-state choice: three equal segments "تسویه نشده", "تسویه شده" and
// "بستانکار"; the chosen one opaque, the others faded. A tap reports the new value.
class CustomRadioButton : public QWidget {
    Q_OBJECT
public:
    CustomRadioButton(const ButtonLogic &logic, std::function<void(const ButtonLogic &)> onChange,
                      QWidget *parent = nullptr);
    void setLogic(const ButtonLogic &logic);
    const ButtonLogic &logic() const { return m_logic; }
    QPushButton *segment(ButtonLogic::Segment segment) const;

private:
    ButtonLogic m_logic;
    QList<QPushButton *> m_segments;
};
