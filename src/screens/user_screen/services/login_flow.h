#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The one-time code side of the login screen: the state of a send for the chosen user,
// the code the gateway accepted, its 60 s life on the program's clock and the wrong
// tries. A code belongs to the user it was sent to: choosing another user voids it.
class LoginFlow {
public:
    enum class SendState { none, sending, sent, refused };
    enum class CodeCheck { ok, empty, wrong, expired };

    static constexpr int codeLifeSeconds = 60;
    static constexpr int maxWrongTries = 5;

    // A new user was chosen: any code is void.
    void chooseUser(const QString &userId);
    const QString &userId() const { return m_userId; }

    // Starts a send to the user's stored phone: the number to text, or none when the
    // phone is unusable (the state is then "refused").
    std::optional<QString> beginSend(const std::optional<QString> &phone);
    // The gateway's answer: the code it accepted, or none (no countdown).
    void sendFinished(const std::optional<QString> &code);
    // A send that failed outright.
    void sendFailed();

    // Forgets a sent code whose minute has passed (call on every tick of the countdown).
    void tick();

    // The state now; a sent code whose minute has passed is void and reads as "none".
    SendState state() const;
    bool sending() const { return m_state == SendState::sending; }
    bool countdownRunning() const { return state() == SendState::sent; }
    int secondsLeft() const;
    // "m:ss" of the time left, for the send button.
    QString countdownText() const;

    // Checks a typed code (Persian digits read as digits). After the fifth wrong code
    // the sent code is void.
    CodeCheck checkCode(const QString &typed);
    int wrongTries() const { return m_wrong; }
    static QString message(CodeCheck check);

private:
    void voidCode();
    QString m_userId;
    SendState m_state = SendState::none;
    std::optional<QString> m_code;
    QDateTime m_expires;
    int m_wrong = 0;
};
