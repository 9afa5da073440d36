#pragma once

#include "common/widgets/kit_style.h"

#include <QAbstractButton>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <optional>

class QTimer;

// The options of ActionButton, with their usual values.
struct ActionButtonOptions {
    QString label;
    QString icon;
    QColor bgColor = KitStyle::accent();
    std::optional<QColor> borderColor;
    double borderRadius = 20;
    int height = 30;
    std::optional<int> width;
    QColor iconColor = Qt::white;
    int iconSize = 17;
    QColor labelColor = Qt::white;
    int labelSize = 12;
    bool loading = false;
    bool disable = false;
    QMargins margin{3, 3, 3, 3};
    std::optional<QMargins> padding;
};

// The kit's rounded button with a label and an icon: it can show a spinner while its
// action runs (`loading`, which does not stop presses) and can be switched off
// (`disable`, grey, takes no presses). A `child` view replaces label and icon.
class ActionButton : public QAbstractButton {
    Q_OBJECT
public:
    using Options = ActionButtonOptions;

    explicit ActionButton(std::function<void()> onPress, Options options = {}, QWidget *parent = nullptr);
    ActionButton(std::function<void()> onPress, Options options, QWidget *child, QWidget *parent);

    const Options &options() const { return m_options; }
    void setLoading(bool loading);
    void setDisable(bool disable);
    void setLabel(const QString &label);
    void setIconColor(const QColor &color);
    void setIconName(const QString &icon);
    void setBgColor(const QColor &color);
    void setOnPress(std::function<void()> onPress) { m_onPress = std::move(onPress); }
    bool isLoading() const { return m_options.loading; }
    bool isDisabled() const { return m_options.disable; }
    // The inner side space: the given padding, else 8 at each side with a label, else none.
    QMargins effectivePadding() const;
    QColor currentBackground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Enter taps the focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void syncSpinner();
    std::function<void()> m_onPress;
    Options m_options;
    QPointer<QWidget> m_child;
    QTimer *m_spin = nullptr;
    int m_angle = 0;
    bool m_hover = false;
};
