#pragma once

#include <optional>

#include <QWidget>

class CustomTextField;
class PackLogModel;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QWidget;

// The order-taker's link page: the server address and port and the subnet to search,
// the search, connect and disconnect, and while connected free text and the log. The
// fields come from the shop record when the page opens and go back when it is left.
class WaiterNetworkScreen : public QWidget {
    Q_OBJECT
public:
    explicit WaiterNetworkScreen(QWidget *parent = nullptr);
    ~WaiterNetworkScreen() override;

    void restoreData();
    void saveData();
    void search();
    void connectOrDisconnect();
    void sendMessage();

    CustomTextField *addressField() const { return m_address; }
    CustomTextField *portField() const { return m_port; }
    CustomTextField *subnetField() const { return m_subnet; }
    CustomTextField *passwordField() const { return m_password; }
    CustomTextField *userNameField() const { return m_userName; }
    QLabel *stateLabel() const { return m_state; }
    // The port typed, when it is a port (1 to 65535); none otherwise.
    std::optional<int> portValue() const;

private:
    void refresh();
    // The typed user name becomes the device's waiter (kept in the shop record).
    void keepWaiterName();

    CustomTextField *m_subnet;
    CustomTextField *m_port;
    CustomTextField *m_address;
    CustomTextField *m_password;
    CustomTextField *m_userName;
    CustomTextField *m_message;
    QPushButton *m_cancelSearch;
    QProgressBar *m_searchBar;
    QLabel *m_found;
    QProgressBar *m_connectBar;
    QLabel *m_state;
    QPushButton *m_connect;
    QWidget *m_connected;
    QListView *m_logView;
    PackLogModel *m_logModel;
    bool m_saved = false;
};
