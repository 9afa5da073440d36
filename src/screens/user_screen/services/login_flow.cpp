/*
 * Keeps the state of one SMS code from request to expiry. beginSend enters sending or refused,
 * sendFinished starts the 60 seconds, and checkCode compares what was typed. Each new step goes
 * through voidCode, so no code or count of wrong tries carries over.
 */
#include "screens/user_screen/services/login_flow.h"

#include "common/time/clock.h"
#include "constants/utils.h"
#include "screens/user_screen/services/staff_tools.h"

void LoginFlow::chooseUser(const QString &userId)
{
    m_userId = userId;
    voidCode();
}

void LoginFlow::voidCode()
{
    m_state = SendState::none;
    m_code.reset();
    m_expires = QDateTime();
    m_wrong = 0;
}

std::optional<QString> LoginFlow::beginSend(const std::optional<QString> &phone)
{
    voidCode();
    const auto number = StaffPhone::normalize(phone.value_or(QString()));
    m_state = number ? SendState::sending : SendState::refused;
    return number;
}

void LoginFlow::sendFinished(const std::optional<QString> &code)
{
    voidCode();
    if (!code)
        return;
    m_code = code;
    m_state = SendState::sent;
    m_expires = Clock::now().addSecs(codeLifeSeconds);
}

void LoginFlow::sendFailed() { voidCode(); }

void LoginFlow::tick()
{
    if (m_state == SendState::sent && state() != SendState::sent)
        voidCode();
}

LoginFlow::SendState LoginFlow::state() const
{
    if (m_state == SendState::sent && (!m_code || Clock::now() >= m_expires))
        return SendState::none;
    return m_state;
}

int LoginFlow::secondsLeft() const
{
    if (state() != SendState::sent)
        return 0;
    const qint64 ms = Clock::now().msecsTo(m_expires);
    // Rounds up, so 59001 ms left shows 1:00 and 1 ms still shows 0:01; zero appears only once the
    // code has expired.
    return int((ms + 999) / 1000);
}

QString LoginFlow::countdownText() const
{
    const int s = secondsLeft();
    return utils::toPersianDigits(QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0')));
}

LoginFlow::CodeCheck LoginFlow::checkCode(const QString &typed)
{
    const QString code = utils::toLatinDigits(typed.trimmed());
    if (code.isEmpty())
        return CodeCheck::empty;
    if (state() != SendState::sent) {
        voidCode();
        return CodeCheck::expired;
    }
    if (code == *m_code)
        return CodeCheck::ok;
    // The fifth wrong try still answers wrong but voids the code, so a sixth gets expired, even
    // with the right digits.
    if (++m_wrong >= maxWrongTries)
        voidCode();
    return CodeCheck::wrong;
}

QString LoginFlow::message(CodeCheck check)
{
    switch (check) {
    case CodeCheck::empty:
        return QStringLiteral(" ضروری !");
    case CodeCheck::wrong:
    case CodeCheck::expired:
        return QStringLiteral("کد وارد شده معتبر نمی‌باشد!");
    case CodeCheck::ok:
        break;
    }
    return {};
}
