#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QVariantAnimation;
class MyListTile;
class ActionButton;

// The options of CustomTile, with their usual values.
struct CustomTileOptions {
    QString title;
    QString subTitle;
    QString icon;
    QString caption;
    QString trailingTitle;
    QString trailingText;
    QString trailingValue;
    QColor color = QColor(0xED, 0x92, 0x1B);
    double height = 70;
    bool enable = true;
    std::function<void()> onDelete;
    std::function<void()> onInfo;
};

// A swipeable list row on a tinted curved background. Dragging it sideways uncovers its
// actions ("جزئیات" and "حذف", or only "حذف"); dragging past three quarters of its width
// dismisses it and runs onDelete. A tap toggles the actions, and a right click offers
// the same actions in a menu.
class CustomTile : public QWidget {
    Q_OBJECT
public:
    using Options = CustomTileOptions;
    explicit CustomTile(Options options, QWidget *parent = nullptr);

    bool actionsShown() const { return m_offset != 0 && !m_dismissed; }
    double actionsFraction() const { return m_options.onInfo ? 0.4 : 0.2; }
    QStringList actionLabels() const;
    ActionButton *actionButton(const QString &label) const;
    MyListTile *content() const { return m_tile; }
    bool isDismissed() const { return m_dismissed; }

    void showActions(bool show);
    void toggleActions();
    // Moves the row by a drag of dx pixels (negative: towards the start of the actions)
    // and settles it when the drag ends, as the mouse does.
    void dragBy(double dx);
    void endDrag();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void place();
    void animateTo(double offset, std::function<void()> then = {});
    void dismiss();
    Options m_options;
    QWidget *m_actions;
    QWidget *m_front;
    MyListTile *m_tile;
    QList<ActionButton *> m_buttons;
    double m_offset = 0;
    double m_pressX = 0;
    double m_pressOffset = 0;
    bool m_dragging = false;
    bool m_moved = false;
    bool m_dismissed = false;
    QVariantAnimation *m_anim;
};
