#pragma once

#include "constants/typed_number.h"

#include <optional>

#include <QWidget>

#include <functional>

class CustomTextField;
class DropListModel;
class QCheckBox;
class QLabel;
class QPushButton;

// The rows of the settings screens: a card with the label at the start and the control
// at the end.

class SwitchItem : public QWidget {
    Q_OBJECT
public:
    SwitchItem(const QString &label, bool value, std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    QCheckBox *control() const { return m_switch; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCheckBox *m_switch;
};

class DropListItem : public QWidget {
    Q_OBJECT
public:
    DropListItem(const QString &label, const QString &value, const QStringList &options,
                 std::function<void(const QString &)> onChanged, int width, QWidget *parent = nullptr);
    DropListModel *control() const { return m_drop; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DropListModel *m_drop;
};

class InputItem : public QWidget {
    Q_OBJECT
public:
    // With `numberRules` the field is a number field under those rules; otherwise it
    // takes digits as text (an address).
    InputItem(const QString &label, const QString &unit, const QString &text, int width,
              std::function<void(const QString &)> onChanged = {}, QWidget *parent = nullptr,
              std::optional<NumberRules> numberRules = std::nullopt);
    CustomTextField *control() const { return m_field; }
    // The line under the row that tells why a typed figure was refused.
    QLabel *messageLine() const { return m_message; }
    QString text() const;
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CustomTextField *m_field;
    QLabel *m_message = nullptr;
};

class ButtonTile : public QWidget {
    Q_OBJECT
public:
    ButtonTile(const QString &label, const QString &buttonText, std::function<void()> onPressed,
               QWidget *parent = nullptr);
    QPushButton *control() const { return m_button; }
    void setButtonText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_button;
};
