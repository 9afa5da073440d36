#pragma once

#include <QColor>
#include <QAbstractButton>
#include <QFrame>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

// The containers of the settings pages: a fixed titled card and a collapsible one. Both
// only show what they are given; the page owns which section is open.

// A white rounded card: an icon tile and a bold title, then the children, full width.
class SettingsSectionCard : public QFrame {
    Q_OBJECT
public:
    SettingsSectionCard(const QString &icon, const QString &title, const QColor &iconColor,
                        QWidget *parent = nullptr);
    void addChild(QWidget *child);
    QVBoxLayout *body() const { return body_; }
    QString title() const;

private:
    QLabel *title_;
    QVBoxLayout *body_;
};

// A card whose header (icon tile, title, the summary while closed, an arrow) is one tap
// target (mouse, Enter or Space) that calls `onToggle`; the body shows while expanded.
// A change of setExpanded on a shown section animates over 220 ms (the arrow turns, the
// body grows or shrinks) unless KitMotion is off; isExpanded() is the new state at once.
class SettingsAccordionSection : public QFrame {
    Q_OBJECT
public:
    SettingsAccordionSection(const QString &icon, const QString &title, const QColor &iconColor,
                             std::function<void()> onToggle, QWidget *parent = nullptr);
    void addChild(QWidget *child);
    QVBoxLayout *body() const { return bodyLayout_; }

    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    void setSummary(const std::optional<QString> &summary);
    // The summary line as shown (empty while expanded or without one).
    QString shownSummary() const;
    QString title() const;
    QToolButton *header() const { return header_; }

    // The arrow's turn in degrees: 0 closed, 180 open (between while animating).
    double arrowTurn() const { return turn_; }
    bool isAnimating() const;

private:
    void refresh();
    void paintArrow();
    QToolButton *header_;
    QLabel *title_;
    QLabel *summary_;
    QLabel *arrow_;
    QVariantAnimation *anim_ = nullptr;
    double turn_ = 0;
    QWidget *body_;
    QVBoxLayout *bodyLayout_;
    std::optional<QString> summaryText_;
    bool expanded_ = false;
};

// A pill on the page's coloured background: icon and caption; the whole pill reports a
// tap (mouse, Space or Enter). Active: amber fill and outline, near-black content;
// inactive: black at 30 % with a faint white outline, white content. The page passes new
// states and captions through the setters.
class QuickShortcutChip : public QAbstractButton {
    Q_OBJECT
public:
    QuickShortcutChip(const QString &icon, const QString &label, std::function<void()> onTap, bool active = false,
                      QWidget *parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return active_; }
    void setLabel(const QString &label);
    void setIconName(const QString &icon);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString icon_;
    bool active_;
};

// A strip 42 high that lays its chips side by side (a small gap between) and scrolls
// sideways when they do not fit (the wheel scrolls it too). Empty, it keeps its height.
class QuickShortcutBar : public QScrollArea {
    Q_OBJECT
public:
    explicit QuickShortcutBar(QWidget *parent = nullptr);
    void addChip(QWidget *chip);
    // Removes and deletes every chip, for a rebuild.
    void clear();
    QList<QWidget *> chips() const { return chips_; }
    // Scrolls `area` sideways so that `child` of its content shows, `margin` from the edge.
    static void bringIntoView(QScrollArea *area, QWidget *child, int margin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QWidget *strip_;
    QHBoxLayout *row_;
    QList<QWidget *> chips_;
};
