#pragma once

#include "common/widgets/custom_alert.h"

#include <QPointer>
#include <QWidget>

#include "screens/side_bar/setting/setting_values.h"

class ButtonTile;
class InputItem;

// The shop-wide settings of the main edition. The shop record is read when the screen
// opens and written back when it closes; the font and the IP-printing switch take
// effect at once.
class SettingScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingScreen(QWidget *parent = nullptr);
    ~SettingScreen() override;

    const SettingValues &values() const { return m_values; }
    InputItem *discountRow() const { return m_discount; }
    InputItem *printerIpRow(int slot) const { return slot == 2 ? m_ip2 : m_ip1; }
    // Writes the working copy into the shop record (done when the screen closes).
    void storeInfoShop();
    CustomAlert *appTypeAlert() const { return m_appTypeAlert; }
    void askChangeAppType();

private:
    void storeInfoShop(QObject *context);
    // Writes the working copy into the shop record, when it changes it.
    void storeValues(QObject *context);
    void pickPrinter(int slot);

    SettingValues m_values;
    InputItem *m_discount = nullptr;
    InputItem *m_ip1 = nullptr;
    InputItem *m_ip2 = nullptr;
    ButtonTile *m_printer1 = nullptr;
    ButtonTile *m_printer2 = nullptr;
    QPointer<CustomAlert> m_appTypeAlert;
    bool m_stored = false;
};
