#include "constants/error_reasons.h"

#include <cerrno>
#include <initializer_list>
#include <utility>

#include "models/json_guard.h"
#include "util/errors.h"

namespace ErrorReasons {

namespace {

Cause fromErrno(int e)
{
    switch (e) {
    case ENOSPC:
    case EDQUOT: return Cause::diskFull;
    case ENOENT: return Cause::folderMissing;
    case ENOTDIR: return Cause::fileInTheWay;
    case EACCES:
    case EPERM: return Cause::noPermission;
    case EROFS: return Cause::readOnly;
    case EAGAIN: return Cause::lockedByCopy; // a lock held elsewhere (EWOULDBLOCK is the same)
    default: return Cause::unknown;
    }
}

// Why a frame that passed its checksum could not be read.
Cause fromFrameReason(const QString &reason)
{
    const QString r = reason.toLower();
    if (r.contains(QLatin1String("nested more than")))
        return Cause::nestedTooDeep;
    if (r.contains(QLatin1String("unknown typeid")))
        return Cause::newerVersion;
    return Cause::damaged;
}

} // namespace

Cause causeOf(const QString &errorText)
{
    const QString t = errorText.toLower();
    const auto any = [&t](std::initializer_list<const char *> parts) {
        for (const char *p : parts)
            if (t.contains(QString::fromUtf8(p)))
                return true;
        return false;
    };
    // The most particular first: an engine refusal names its reason inside a longer text.
    if (any({"the saves of the last session"}))
        return Cause::journalOwed;
    // JsonGuard's refusals of a text from outside, before the store's own refusal.
    if (any({"a json text nested more than"}))
        return Cause::jsonTooDeep;
    if (any({"a json text larger than"}))
        return Cause::jsonTooLarge;
    if (any({"a json list longer than"}))
        return Cause::jsonListTooLong;
    if (any({"nested more than"}))
        return Cause::nestedTooDeep;
    if (any({"unknown typeid"}))
        return Cause::newerVersion;
    if (any({"no space left", "disk full", "disk is full", "quota exceeded"}))
        return Cause::diskFull;
    if (any({"read-only file system", "read-only"}))
        return Cause::readOnly;
    if (any({"permission denied", "access denied", "operation not permitted", "access is denied"}))
        return Cause::noPermission;
    if (any({"lock failed", "used by another process", "resource temporarily unavailable"}))
        return Cause::lockedByCopy;
    if (any({"box has already been closed"}))
        return Cause::boxClosed;
    if (any({"connection refused", "اتصال به پرینتر"}))
        return Cause::printerSilent;
    if (any({"host not found", "name or service not known", "unknown host"}))
        return Cause::hostNotFound;
    if (any({"timed out", "timeout", "time-out", "در زمان مقرر"}))
        return Cause::timedOut;
    if (any({"network is unreachable", "network unreachable", "no route to host"}))
        return Cause::networkDown;
    if (any({"not a directory"}))
        return Cause::fileInTheWay;
    if (any({"no such file or directory", "can't open file", "cannot open", "does not exist", "not found"}))
        return Cause::folderMissing;
    // A box file replaced, deleted or cut from outside, which the box could not write
    // back (when no more particular cause is named).
    if (any({"from outside while the box was open"}))
        return Cause::replacedOutside;
    // A record whose bytes the box file no longer holds as they were at opening.
    if (any({"after the box was opened"}))
        return Cause::changedOutside;
    if (any({"corrupt", "checksum", "crc", "damaged", "cannot be read"}))
        return Cause::damaged;
    return Cause::unknown;
}

Cause causeOf(const std::exception &error)
{
    if (const auto *refused = dynamic_cast<const JsonGuard::LimitError *>(&error)) {
        switch (refused->kind()) {
        case JsonGuard::LimitError::Kind::depth: return Cause::jsonTooDeep;
        case JsonGuard::LimitError::Kind::size: return Cause::jsonTooLarge;
        case JsonGuard::LimitError::Kind::elements: return Cause::jsonListTooLong;
        }
    }
    if (const auto *frame = dynamic_cast<const yurn::UndecodableFrameError *>(&error))
        return fromFrameReason(QString::fromStdString(frame->reason()));
    if (dynamic_cast<const yurn::UnreadableRecordError *>(&error)) {
        const Cause c = causeOf(QString::fromUtf8(error.what()));
        return c == Cause::unknown ? Cause::damaged : c;
    }
    if (const auto *file = dynamic_cast<const yurn::FileError *>(&error)) {
        const Cause c = fromErrno(file->errorNumber());
        if (c != Cause::unknown)
            return c;
    }
    return causeOf(QString::fromUtf8(error.what()));
}

QString text(Cause cause)
{
    switch (cause) {
    case Cause::unknown: return QString();
    case Cause::diskFull:
        return QStringLiteral("فضای دیسک پر است. کمی فضا آزاد کنید (یا جای دیگری را انتخاب کنید) و دوباره امتحان کنید.");
    case Cause::folderMissing:
        return QStringLiteral("پوشه یا فایل مورد نظر پیدا نشد. پوشه دیگری انتخاب کنید یا مطمئن شوید دیسک یا فلش وصل است.");
    case Cause::fileInTheWay:
        return QStringLiteral("در این مسیر به جای پوشه، فایلی با همان نام هست. آن فایل را جابه‌جا کنید یا نامش را تغییر دهید، "
                              "یا پوشه دیگری انتخاب کنید.");
    case Cause::noPermission:
        return QStringLiteral("برنامه اجازه دسترسی به این پوشه یا فایل را ندارد. پوشه دیگری انتخاب کنید یا از مدیر سیستم بخواهید دسترسی بدهد.");
    case Cause::readOnly:
        return QStringLiteral("این دیسک یا پوشه فقط‌خواندنی است. پوشه دیگری انتخاب کنید یا حالت فقط‌خواندنی را بردارید.");
    case Cause::lockedByCopy:
        return QStringLiteral("نسخه دیگری از برنامه در حال اجراست و داده‌ها را در اختیار دارد. آن را ببندید و دوباره امتحان کنید.");
    case Cause::damaged:
        return QStringLiteral("فایل داده آسیب دیده است. داده‌ها را از فایل پشتیبان بازگردانید یا با پشتیبانی تماس بگیرید.");
    case Cause::changedOutside:
        return QStringLiteral("فایل داده پس از باز شدن برنامه از بیرون تغییر کرده یا کوتاه شده است (مثلاً با برنامه همگام‌سازی یا "
                              "کپی یک فایل قدیمی). برنامه را ببندید و دوباره باز کنید؛ اگر داده‌ای کم بود، آن را از فایل پشتیبان بازگردانید.");
    case Cause::replacedOutside:
        return QStringLiteral("برنامه دیگری (مثلاً برنامه همگام‌سازی ابری یا پشتیبان‌گیری خودکار) فایل داده را هنگام کار برنامه "
                              "جایگزین یا پاک کرده است. پوشه داده‌های برنامه (vemko-cafe در پوشه Documents) را از همگام‌سازی و "
                              "پشتیبان‌گیری خودکار بیرون بگذارید و برای پشتیبان از بخش «پشتیبان‌گیری» خود برنامه استفاده کنید.");
    case Cause::newerVersion:
        return QStringLiteral("این داده‌ها را نسخه تازه‌تری از برنامه نوشته است. برنامه را به‌روز کنید.");
    case Cause::nestedTooDeep:
        return QStringLiteral("فایل داده رکوردی دارد که بیش از حد تودرتوست و برنامه آن را ننوشته است؛ فایل آسیب دیده یا دستکاری شده است. "
                              "داده‌ها را از فایل پشتیبان بازگردانید یا با پشتیبانی تماس بگیرید.");
    case Cause::boxClosed: return QStringLiteral("داده‌های برنامه بسته شده‌اند. برنامه را دوباره باز کنید.");
    case Cause::journalOwed:
        return QStringLiteral("ذخیره‌های نیمه‌تمام دفعه قبل هنوز کامل نشده‌اند. چند لحظه بعد دوباره امتحان کنید؛ "
                              "اگر تکرار شد، فضای دیسک را بررسی کنید و برنامه را دوباره باز کنید.");
    case Cause::printerSilent:
        return QStringLiteral("دستگاه در نشانی داده‌شده پاسخ نمی‌دهد. روشن و وصل بودن چاپگر و نشانی IP آن را در تنظیمات چاپگر بررسی کنید.");
    case Cause::hostNotFound: return QStringLiteral("نشانی داده‌شده پیدا نشد. نشانی را در تنظیمات بررسی کنید.");
    case Cause::timedOut:
        return QStringLiteral("پاسخ دستگاه مقصد در زمان مقرر نرسید. اتصال شبکه و روشن بودن دستگاه را بررسی کنید و دوباره امتحان کنید.");
    case Cause::networkDown: return QStringLiteral("شبکه در دسترس نیست. اتصال شبکه (کابل یا Wi-Fi) را بررسی کنید.");
    case Cause::jsonTooDeep: return JsonGuard::LimitError(JsonGuard::LimitError::Kind::depth, {}).reason();
    case Cause::jsonTooLarge: return JsonGuard::LimitError(JsonGuard::LimitError::Kind::size, {}).reason();
    case Cause::jsonListTooLong: return JsonGuard::LimitError(JsonGuard::LimitError::Kind::elements, {}).reason();
    }
    return QString();
}

QString of(const std::exception &error) { return text(causeOf(error)); }
QString of(const QString &errorText) { return text(causeOf(errorText)); }

QString seeErrorList() { return QStringLiteral("جزئیات خطا در فهرست خطاها ثبت شد."); }

QString detail(const std::exception &error)
{
    const QString reason = of(error);
    return reason.isEmpty() ? seeErrorList() : reason;
}

QString detail(const QString &errorText)
{
    const QString reason = of(errorText);
    return reason.isEmpty() ? seeErrorList() : reason;
}

QString message(const QString &title, const QString &reason)
{
    const QString second = reason.isEmpty() ? seeErrorList() : reason;
    return title.isEmpty() ? second : title + QLatin1Char('\n') + second;
}

} // namespace ErrorReasons
