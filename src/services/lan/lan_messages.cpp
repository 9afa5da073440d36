/*
 * Builds the finished Persian sentences for a failed connect, a failed server start and a server
 * stop, by joining fixed pieces with the address and port at hand. The two failure builders work
 * alike: a phrase that several cases share is put together first, each named cause returns its own
 * text, and `other` falls out of the switch to a general one. No state is kept between calls.
 */
#include "services/lan/lan_messages.h"

#include "constants/bidi_text.h"
#include "constants/utils.h"

namespace {
// A parameter named `port` hides this function, so the builders below call theirs `p`.
QString port(int port) { return utils::toPersianDigits(QString::number(port)); }
} // namespace

namespace LanMessages {

QString serverClosed() { return QStringLiteral("سرور صندوق متوقف شد؛ ارتباط این دستگاه با صندوق بسته می‌شود"); }

QString connectFailure(ConnectFailure kind, const QString &ip, int p)
{
    const QString where = QStringLiteral("در آدرس ") + BidiText::path(ip) + QStringLiteral(" و پورت ") + port(p);
    switch (kind) {
    case ConnectFailure::refused:
        return QStringLiteral("هیچ سروری ") + where +
               QStringLiteral(" پاسخ نداد. شاید سرور صندوق راه‌اندازی نشده باشد: در برنامه صندوق، «راه‌اندازی سرور» را بزنید و "
                              "آدرس و پورت آن را با همین‌ها مقایسه کنید.");
    case ConnectFailure::timedOut:
        // The five seconds are fixed text, not read from LanTimings::connectTimeout (5000 ms by
        // default), so the two must be changed together.
        return QStringLiteral("هیچ سروری ") + where +
               QStringLiteral(" در ۵ ثانیه پاسخ نداد. این دستگاه و صندوق باید به یک شبکه وصل باشند؛ آدرس را بررسی کنید و ببینید "
                              "سرور صندوق راه‌اندازی شده باشد.");
    case ConnectFailure::hostNotFound:
        return QStringLiteral("آدرس ") + BidiText::path(ip) +
               QStringLiteral(" در این شبکه پیدا نشد. آدرسی را که صفحه سرور صندوق نشان می‌دهد وارد کنید یا «جست و جو» را بزنید.");
    case ConnectFailure::badPort:
        return QStringLiteral("پورت باید عددی بین ۱ تا ۶۵۵۳۵ باشد؛ همان پورتی را وارد کنید که صفحه سرور صندوق نشان می‌دهد.");
    // Listed instead of a default label, so a compiler that checks enum switches can report a new
    // cause without a case.
    case ConnectFailure::other:
        break;
    }
    return QStringLiteral("اتصال به سرور ") + where +
           QStringLiteral(" برقرار نشد. اتصال این دستگاه به شبکه و راه‌اندازی سرور صندوق را بررسی کنید.");
}

QString startFailure(StartFailure kind, const QString &ip, int p, const QString &detected)
{
    // Ends the texts where another address may help; the two port cases leave it out. An empty
    // `detected` gives advice to join a network first, since there is no address to suggest.
    const QString offer = detected.isEmpty()
        ? QStringLiteral(" این رایانه آدرسی در شبکه ندارد؛ آن را به شبکه وصل کنید و دوباره دکمه ⟳ کنار کادر آدرس را بزنید.")
        : QStringLiteral(" آدرس این رایانه ") + BidiText::path(detected) +
              QStringLiteral(" است؛ آن را در کادر آدرس بنویسید یا دکمه ⟳ کنار کادر آدرس را بزنید.");
    switch (kind) {
    case StartFailure::notAnAddress:
        return QStringLiteral("«") + BidiText::path(ip) + QStringLiteral("» آدرس IP نیست.") + offer;
    case StartFailure::notOnThisComputer:
        return QStringLiteral("آدرس ") + BidiText::path(ip) + QStringLiteral(" روی این رایانه نیست.") + offer;
    case StartFailure::portTaken:
        return QStringLiteral("پورت ") + port(p) +
               QStringLiteral(" را برنامه دیگری (یا سرور دیگری از همین برنامه) گرفته است. پورت دیگری بنویسید، مثلاً ۴۰۰۱، و همان را در "
                              "دستگاه‌های گارسون هم وارد کنید.");
    case StartFailure::noPermission:
        return QStringLiteral("سیستم اجازه باز کردن پورت ") + port(p) +
               QStringLiteral(" را نمی‌دهد. پورتی بالاتر از ۱۰۲۴ بنویسید، مثلاً ۴۰۰۰.");
    case StartFailure::other:
        break;
    }
    return QStringLiteral("سرور روی آدرس ") + BidiText::path(ip) + QStringLiteral(" و پورت ") + port(p) +
           QStringLiteral(" راه‌اندازی نشد.") + offer;
}

} // namespace LanMessages
