#pragma once

#include <QFrame>

#include <functional>

class QCheckBox;
class QLabel;

// A 20-high chip with an icon, a title and a small checkbox; filled with the accent
// colour when ticked. A tap on the chip asks for the opposite value, a tap on the
// checkbox for the checkbox's new value. The caller keeps the value and rebuilds.
class CheckButton : public QFrame {
    Q_OBJECT
public:
    CheckButton(const QString &title, bool value, std::function<void(bool)> onChanged, const QString &icon = {},
                QWidget *parent = nullptr);
    bool value() const { return m_value; }
    void setValue(bool value);
    QCheckBox *checkBox() const { return m_box; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void restyle();
    bool m_value;
    std::function<void(bool)> m_onChanged;
    QCheckBox *m_box;
    QLabel *m_title;
    QLabel *m_icon = nullptr;
    QString m_iconName;
};
