#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

// A row of joined toggle buttons; the one whose title equals `selected` is filled with
// the accent colour. A tap reports the button's index; the caller changes `selected`.
class CustomToggleButton : public QWidget {
    Q_OBJECT
public:
    CustomToggleButton(const QStringList &titles, const QString &selected, std::function<void(int)> onPressed,
                       const QList<QWidget *> &children = {}, QWidget *parent = nullptr);
    void setSelected(const QString &selected);
    int selectedIndex() const;
    QAbstractButton *button(int index) const;

private:
    QStringList m_titles;
    QString m_selected;
    QList<QAbstractButton *> m_buttons;
};
