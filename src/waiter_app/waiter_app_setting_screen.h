#pragma once

#include <QWidget>

class DropListItem;
class InputItem;

// The order-taker edition's settings: currency, default discount and display font, the
// way back to the app-type choice and the error list. Read from the shop record when the
// page opens, written back when it closes.
class WaiterAppSettingScreen : public QWidget {
    Q_OBJECT
public:
    explicit WaiterAppSettingScreen(QWidget *parent = nullptr);
    ~WaiterAppSettingScreen() override;

    void storeInfoShop();
    InputItem *discountItem() const { return m_discount; }
    QString currency() const { return m_currency; }
    QString font() const { return m_font; }
    void setCurrency(const QString &c) { m_currency = c; }

private:
    QString m_currency = QStringLiteral("ریال");
    QString m_font = QStringLiteral("Shabnam");
    qint64 m_hidden = 0;
    InputItem *m_discount;
    bool m_stored = false;
};
