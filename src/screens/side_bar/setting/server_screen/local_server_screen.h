#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

class ActionButton;
class CustomTextField;
class PackLogModel;
class QFrame;
class QLabel;
class QListView;
class QPushButton;

// The main program's page of the LAN order server: the address (detected from the
// machine's interfaces) and port, start and stop, the push of raw wares and items to
// the order-takers, free text, and the log with its filter. It drives the app-wide
// ServerProvider; leaving the page does not stop the server.
class LocalServerScreen : public QWidget {
    Q_OBJECT
public:
    explicit LocalServerScreen(QWidget *parent = nullptr);

    void autoDetectIp();
    void startOrStop();
    void closeSocket();
    void pushLists();
    void sendMessage();

    CustomTextField *addressField() const { return m_address; }
    CustomTextField *portField() const { return m_port; }
    CustomTextField *messageField() const { return m_message; }
    CustomTextField *filterField() const { return m_filter; }
    ActionButton *mainButton() const { return m_main; }
    ActionButton *pushButton() const { return m_push; }
    PackLogModel *logModel() const { return m_logModel; }
    QLabel *badge() const { return m_badge; }
    QLabel *emptyLog() const { return m_emptyLog; }

    // The port field as a whole number, 4000 when it holds none.
    // The port typed, when it is a port (1 to 65535); none otherwise.
    std::optional<int> portValue() const;

private:
    void refresh();

    QFrame *m_chip;
    QWidget *m_chipDot;
    // Why the last start failed, with the way out ("" after a start that bound).
    QString m_startProblem;
    QLabel *m_chipText;
    QLabel *m_statusTitle;
    QLabel *m_statusLine;
    QFrame *m_guideBody;
    QLabel *m_guideArrow;
    CustomTextField *m_address;
    CustomTextField *m_port;
    QPushButton *m_detect;
    ActionButton *m_main;
    ActionButton *m_close;
    QFrame *m_operations;
    ActionButton *m_push;
    CustomTextField *m_message;
    QFrame *m_logCard;
    QLabel *m_badge;
    CustomTextField *m_filter;
    QListView *m_logView;
    QLabel *m_emptyLog;
    PackLogModel *m_logModel;
    QString m_filterText;
    bool m_detecting = false;
    bool m_sending = false;
};
