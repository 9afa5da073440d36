#pragma once

#include <QWidget>

// A panel on the brand gradient, with rounded corners when asked; the background of
// the shell's screens, banners and headers.
class GradientPanel : public QWidget {
    Q_OBJECT
public:
    explicit GradientPanel(double radius = 0, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
};

// A light card striped white and light grey, the shell screens' content holder.
class LightCard : public QWidget {
    Q_OBJECT
public:
    explicit LightCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
