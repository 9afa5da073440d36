#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>

// The options of CustomButton, with their usual values.
struct CustomButtonOptions {
    std::optional<int> width;
    int height = 40;
    std::optional<QColor> color;
    double borderRadius = 5;
    QString icon;
};

// The form button: a rounded box filled with the brand gradient (or a gradient of the
// given colour), its text in white shrunk to fit on one line, and an optional icon.
class CustomButton : public QAbstractButton {
    Q_OBJECT
public:
    using Options = CustomButtonOptions;
    CustomButton(const QString &text, std::function<void()> onPressed, Options options = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    // Enter taps the focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    Options m_options;
};
