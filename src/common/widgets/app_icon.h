#pragma once

#include <QLabel>

// A small icon of the kit, drawn in a colour at a size.
class AppIcon : public QLabel {
    Q_OBJECT
public:
    AppIcon(const QString &icon, const QColor &color, int size, QWidget *parent = nullptr);
    QString iconName() const { return m_icon; }

private:
    QString m_icon;
};
