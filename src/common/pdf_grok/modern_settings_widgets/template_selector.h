#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QScrollArea>
#include <QStringList>

#include <functional>

class QHBoxLayout;
class QPainter;
class QVariantAnimation;

// Draws the miniature of a ware-list template inside `area` (60 x 66 for the cards) in
// the given stroke and fill colours; a key that is none of the templates draws the simple
// list.
namespace TemplateMiniature {
void paint(QPainter &painter, const QRectF &area, const QString &key, const QColor &stroke, const QColor &fill);
}

// One card of the template strip: the miniature, the title (two lines at most) and, when
// selected, a check badge. Selected cards are tinted and full size; others white at 94 %.
// Changes animate (200 ms) unless KitMotion is off. A tap, Space or Enter reports the key.
class TemplateCard : public QAbstractButton {
    Q_OBJECT
public:
    TemplateCard(const QString &key, const QString &title, bool selected, std::function<void(const QString &)> onTap,
                 const QColor &accent, QWidget *parent = nullptr);
    QString key() const { return key_; }
    bool isSelectedCard() const { return selected_; }
    void setSelectedCard(bool selected);
    QSize sizeHint() const override { return {96, 122}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString key_;
    bool selected_;
    double shown_;
    QColor accent_;
    QVariantAnimation *anim_;
};

// The strip of the ten template cards (138 high, scrolling sideways) in a fixed order.
// The card of `selectedKey` is marked (none when the key is not a template); a tap calls
// `onSelected` with the card's key, also for the marked one. The left and right arrows
// move the focus along the cards; the page passes the new key with setSelectedKey.
class PrintTemplateSelector : public QScrollArea {
    Q_OBJECT
public:
    static inline const QColor accentColor = QColor(0xED, 0x92, 0x1B);
    static const QStringList &keys();

    PrintTemplateSelector(std::function<QString(const QString &)> title,
                          std::function<void(const QString &)> onSelected, const QString &selectedKey,
                          QWidget *parent = nullptr);
    void setSelectedKey(const QString &key);
    QString selectedKey() const { return selected_; }
    QList<TemplateCard *> cards() const { return cards_; }
    // Where the strip stands when first shown (a rebuilt page keeps the place of the
    // strip it replaces); the marked card is then brought into view.
    void startAt(int scroll) { startAt_ = scroll; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void place();

    QString selected_;
    QList<TemplateCard *> cards_;
    int startAt_ = 0;
    bool placed_ = false;
};
