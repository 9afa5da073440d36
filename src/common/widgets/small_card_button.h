#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// A 100 × 100 rounded picture tile with its title under it.
class SmallCardButton : public QWidget {
    Q_OBJECT
public:
    SmallCardButton(const QString &title, const QString &image, std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
};
