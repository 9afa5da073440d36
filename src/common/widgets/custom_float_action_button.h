#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include <functional>

// The options of CustomFloatActionButton, with their usual values.
struct CustomFloatActionButtonOptions {
    QString icon = QStringLiteral("add");
    int iconSize = 35;
    QString label;
    QString tooltip;
    QColor bgColor = QColor(0xED, 0x92, 0x1B);
    QColor iconColor = QColor(0x64, 0xFF, 0xDA);
};

// The floating save or add button of editors and lists: radius 15, a thin teal-accent
// outline; with a label 50 high showing icon and label, without one 60 wide with the
// icon alone.
class CustomFloatActionButton : public QAbstractButton {
    Q_OBJECT
public:
    using Options = CustomFloatActionButtonOptions;
    CustomFloatActionButton(std::function<void()> onPressed, Options options = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    const Options &options() const { return m_options; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void draw(QPainter &p) const;
    Options m_options;
    // The button as last drawn, for its size, state, font and direction: it floats over
    // lists, and each frame of a scrolled list draws it again.
    QPixmap m_picture;
    QString m_pictureKey;
};
