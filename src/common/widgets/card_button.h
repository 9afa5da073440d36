#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include <functional>

// The options of CardButton, with their usual values.
struct CardButtonOptions {
    int width = 200;
    int height = 150;
    bool verticalShade = false;
};

// A large picture card of the home screen: the picture fills a white rounded card, a
// shade of the accent colour rises from the bottom right corner and the title is
// written in white over that corner.
class CardButton : public QAbstractButton {
    Q_OBJECT
public:
    using Options = CardButtonOptions;
    CardButton(const QString &title, const QString &image, std::function<void()> onTap, Options options = {},
               QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(m_options.width, m_options.height); }

    // A picture shipped with the program: the resource ":/<folder>/<name>", else the
    // file "assets/<folder>/<name>".
    static QPixmap assetPixmap(const QString &folder, const QString &name);

protected:
    void paintEvent(QPaintEvent *) override;
    // Enter taps the focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    Options m_options;
    QPixmap m_picture;
};
