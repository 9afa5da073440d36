#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
#include "common/widgets/number_field.h"
class QSlider;
class QToolButton;
class QVariantAnimation;

// The value controls of the settings pages. Each shows the value it is given and reports
// the user's change through its callback; the page stores the value and gives it back
// with the setter (setValue, setSelectedIndex, setWidth ...). None changes its own value.

// An on/off pill: icon, caption and a mark (filled check when on, empty circle when off).
// A tap (mouse, Space or Enter) calls `onChanged(!value)`; the look changes only when the
// page calls setValue. Colour changes animate over 180 ms unless KitMotion is off.
class ModernToggleChip : public QAbstractButton {
    Q_OBJECT
public:
    ModernToggleChip(const QString &label, const QString &icon, bool value, std::function<void(bool)> onChanged,
                     const QColor &accent, QWidget *parent = nullptr);
    void setValue(bool value);
    bool value() const { return value_; }
    // 0 while drawn off, 1 while drawn on; between during the animation.
    double shownState() const { return shown_; }
    // Wide enough for the whole caption; never squeezed below that.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString icon_;
    bool value_;
    double shown_;
    std::function<void(bool)> onChanged_;
    QColor accent_;
    QVariantAnimation *anim_;
};

// One of N: a grey tray of equal segments, each an icon over a caption. The segment at
// `selectedIndex` is filled with `accent` (a position outside the lists marks none). A
// tap on a segment reports its position, also when it is already marked. Left and right
// arrows move the focus between segments.
class IconSegmentedToggle : public QWidget {
    Q_OBJECT
public:
    IconSegmentedToggle(const QStringList &icons, const QStringList &labels, int selectedIndex,
                        std::function<void(int)> onChanged, const QColor &accent, QWidget *parent = nullptr);
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }
    QList<QToolButton *> segments() const { return segments_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    QStringList icons_;
    int selected_;
    std::function<void(int)> onChanged_;
    QColor accent_;
    QList<QToolButton *> segments_;
};

// A captioned slider from `min` to `max` in `divisions` equal steps, with a value badge:
// the value clamped into the range with `decimals` digits, then `suffix` ("1.0x",
// "120 mm"). Dragging, a tap on the track, the arrow keys and Page Up/Down report the
// step's value through `onChanged`; the thumb and badge follow the page's setValue.
// `released` is emitted when a drag ends or a key step is done, for coalesced saves.
class ModernSliderField : public QWidget {
    Q_OBJECT
public:
    ModernSliderField(const QString &icon, const QString &label, double value, double min, double max, int divisions,
                      const QString &suffix, std::function<void(double)> onChanged, const QColor &accent,
                      int decimals = 0, QWidget *parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    QString badgeText() const;
    QSlider *slider() const { return slider_; }

signals:
    void released();

private:
    void refresh();
    double value_;
    double min_;
    double max_;
    int divisions_;
    QString suffix_;
    int decimals_;
    std::function<void(double)> onChanged_;
    bool refreshing_ = false;
    QLabel *badge_;
    QSlider *slider_;
};

// A filled single-line text field with a rename icon, teal outline while focused and a
// label that floats above once there is text or focus. Every edit reports the whole text;
// it neither trims nor validates. The field keeps the typed text between the page's
// rebuilds (it is the page's text holder): setText replaces it without a report.
class ModernTextInput : public QWidget {
    Q_OBJECT
public:
    ModernTextInput(const QString &label, const QString &text, std::function<void(const QString &)> onChanged,
                    QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return edit_; }
    bool labelFloats() const;

signals:
    void editingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    QLabel *floating_;
    QLineEdit *edit_;
    QString label_;
};

// A compact field for the width of table column `index`: the hint "#<index + 1>" while
// empty. The text is not parsed here; every edit reports the whole text. While the user
// types it keeps exactly what was typed; setWidth (the page's stored value, none when
// removed) is shown as "4.0" once the edit ends (Enter or focus leaving), or at once when
// no edit is going on.
class ModernColumnWidthField : public QWidget {
    Q_OBJECT
public:
    ModernColumnWidthField(int index, const std::optional<double> &width,
                           std::function<void(const QString &)> onChanged, const QColor &accent,
                           QWidget *parent = nullptr);
    void setWidth(const std::optional<double> &width);
    QString text() const;
    QLineEdit *lineEdit() const { return edit_; }

signals:
    void editingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showStored();
    std::optional<double> width_;
    bool editing_ = false;
    std::function<void(const QString &)> onChanged_;
    NumberField *edit_;
};
