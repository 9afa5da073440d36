#pragma once

#include <QAbstractButton>
#include <QMargins>

#include <functional>
#include <optional>

class QTimer;

// The options of DynamicButton, with their usual values.
struct DynamicButtonOptions {
    QString label;
    QString icon;
    QColor bgColor = QColor(0xED, 0x92, 0x1B);
    QColor iconColor = Qt::white;
    int height = 35;
    std::optional<int> width;
    double borderRadius = 10;
    std::optional<QColor> borderColor;
    QMargins margin{3, 3, 3, 3};
    std::optional<QMargins> padding;
    QColor labelColor = Qt::white;
};

// A button that shows a small progress indicator while its asynchronous action runs.
// The action gets a `done` function to call when it has finished; presses while it runs
// are ignored. Below 100 pixels of width only the icon is shown.
class DynamicButton : public QAbstractButton {
    Q_OBJECT
public:
    using Options = DynamicButtonOptions;
    using AsyncAction = std::function<void(std::function<void()> done)>;

    DynamicButton(AsyncAction onPress, Options options = {}, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool labelShown() const;
    QMargins effectivePadding() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    // Enter taps the focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void press();
    AsyncAction m_onPress;
    Options m_options;
    bool m_loading = false;
    int m_angle = 0;
    QTimer *m_spin;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
