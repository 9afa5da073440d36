#include "services/large_write/large_write.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <limits>

#include "constants/error_handler.h"
#include "constants/error_reasons.h"
#include "models/json_guard.h"
#include "io/env.h"
#include "registry/yurn.h"
#include "services/start_notices.h"
#include "services/yurn_boxes.h"
#include "util/errors.h"

namespace {

yurn::Env &env() { return yurn::Yurn::instance().env(); }

constexpr const char *kSuffix = ".json";
constexpr const char *kTemporary = ".part";

bool startsWith(const std::string &s, const std::string &prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string &s, const std::string &suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The order an intention's file was made in: "large_write_<ms>_<n>.json".
std::pair<std::int64_t, std::int64_t> orderOf(const std::string &name)
{
    std::int64_t ms = 0, n = 0;
    const std::string rest = name.substr(std::string(LargeWrite::filePrefix).size());
    try {
        const std::size_t cut = rest.find('_');
        ms = std::stoll(rest.substr(0, cut));
        if (cut != std::string::npos)
            n = std::stoll(rest.substr(cut + 1));
    } catch (const std::exception &) {
    }
    return {ms, n};
}

void writeWhole(const std::string &folder, const std::string &name, const std::string &text)
{
    LargeWrite::writeFileWhole(folder, name, text, kTemporary);
}

void removeDurably(const std::string &folder, const std::string &name)
{
    const std::string path = yurn::joinPath(folder, name);
    if (env().fileExists(path))
        env().removeFile(path);
    env().syncDirectory(folder);
}

// An intention file as read: the intention, or why not.
struct ReadIntent {
    std::optional<LargeWrite::Intent> intent;
    // The file could not be read now (an I/O error): it stays for the next start.
    std::optional<std::string> readError;
    bool gone = false; // removed since it was listed
    // Of a file whose bytes are no intention: the kind and target, when they can be read.
    std::string kind;
    std::string target;
    std::string why;
};

ReadIntent readIntent(const std::string &folder, const std::string &name)
{
    ReadIntent out;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = env().readFile(yurn::joinPath(folder, name));
    } catch (const yurn::FileError &e) {
        if (e.errorNumber() == ENOENT)
            out.gone = true;
        else
            out.readError = e.what();
        return out;
    } catch (const std::exception &e) {
        out.readError = e.what();
        return out;
    }
    try {
        const JsonMap map = JsonGuard::parse(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
        if (!map.is_object())
            throw LargeWrite::Damaged("not an object");
        // What can be read of it, for telling what was left half done.
        if (const auto k = map.find("kind"); k != map.end() && k->is_string())
            out.kind = k->get<std::string>();
        if (const auto t = map.find("target"); t != map.end() && t->is_string())
            out.target = t->get<std::string>();
        LargeWrite::Intent intent;
        intent.file = name;
        intent.kind = LargeWrite::textArgument(map, "kind");
        intent.target = LargeWrite::textArgument(map, "target");
        intent.args = map.contains("args") ? LargeWrite::objectArgument(map, "args") : JsonMap::object();
        constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
        intent.done = map.contains("done") ? LargeWrite::wholeArgument(map, "done", 0, most) : 0;
        intent.total = map.contains("total") ? LargeWrite::wholeArgument(map, "total", 0, most) : 0;
        out.intent = std::move(intent);
    } catch (const std::exception &e) {
        out.why = e.what();
    }
    return out;
}

void keepError(const QString &title, const std::exception &e) noexcept
{
    try {
        ErrorHandler::errorManger(nullptr, e, {.title = title});
    } catch (...) {
    }
}

// The names of the intention files in the folder, oldest first; leftover temporary
// files (a write a crash cut) are removed.
std::vector<std::string> intentionFiles(const std::string &folder)
{
    std::vector<std::string> names;
    for (const std::string &name : env().listFolder(folder)) {
        if (!startsWith(name, LargeWrite::filePrefix))
            continue;
        if (endsWith(name, kSuffix))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) { return orderOf(a) < orderOf(b); });
    return names;
}

constexpr const char *kSetAside = ".damaged";

// The kind and target of the intentions set aside, as far as they can be read.
std::vector<std::pair<std::string, ReadIntent>> setAsideFiles(const std::string &folder)
{
    std::vector<std::pair<std::string, ReadIntent>> out;
    for (const std::string &name : env().listFolder(folder))
        if (startsWith(name, LargeWrite::filePrefix) && endsWith(name, std::string(kSuffix) + kSetAside))
            out.emplace_back(name, readIntent(folder, name));
    return out;
}

// What was told of the intention `name` is read: the change it names is whole now.
void toldIsRead(const std::string &name) noexcept
{
    try {
        StartNotices::markSeen(QLatin1String(StartNotices::prefix) + QString::fromStdString(name));
    } catch (const std::exception &e) {
        keepError(QStringLiteral("LargeWrite - mark told read error"), e);
    }
}

std::string newFileName()
{
    static std::atomic<std::int64_t> counter{0};
    return std::string(LargeWrite::filePrefix) + std::to_string(env().nowMilliseconds()) + "_"
           + std::to_string(++counter) + kSuffix;
}

} // namespace

LargeWrite::PartlyDone::PartlyDone(QString title, QString told, const std::string &detail)
    : std::runtime_error(detail), title_(std::move(title)), told_(std::move(told))
{
    const QString reason = ErrorReasons::of(QString::fromStdString(detail));
    if (!reason.isEmpty())
        told_ += QLatin1Char('\n') + reason;
}

QString LargeWrite::howToFinish()
{
    return QStringLiteral("پس از رفع مشکل، همین کار را دوباره انجام دهید تا کامل شود؛ "
                          "اگر برنامه پیش از آن بسته شود، در شروع بعدی خودش کامل می‌شود.");
}

std::string LargeWrite::folder() { return yurn::parentFolder(YurnBoxes::getItem().raw().path()); }

LargeWrite::LargeWrite(std::string kind, std::string target, JsonMap args, qint64 total)
    : target_(std::move(target))
{
    // What an earlier run of the same change left behind: replaced once this one has
    // written something, kept as it was when this one writes nothing.
    for (const Intent &intent : recorded())
        if (intent.target == target_)
            earlier_.push_back(intent.file);
    record_ = JsonMap::object();
    record_["kind"] = std::move(kind);
    record_["target"] = target_;
    record_["done"] = 0;
    record_["total"] = total;
    record_["args"] = std::move(args);
    file_ = newFileName();
    writeWhole(folder(), file_, record_.dump());
}

LargeWrite::~LargeWrite() = default;

void LargeWrite::replaceEarlier() noexcept
{
    if (earlier_.empty())
        return;
    try {
        const std::string where = folder();
        for (const std::string &name : earlier_) {
            removeDurably(where, name);
            toldIsRead(name);
        }
        earlier_.clear();
    } catch (const std::exception &e) {
        keepError(QStringLiteral("LargeWrite - replace error"), e);
    }
}

void LargeWrite::progress(qint64 done) noexcept
{
    if (finished_)
        return;
    try {
        record_["done"] = done;
        writeWhole(folder(), file_, record_.dump());
    } catch (const std::exception &e) {
        keepError(QStringLiteral("LargeWrite - progress error"), e);
        return; // the earlier intention still says what this one could not
    }
    replaceEarlier();
}

void LargeWrite::partlyWritten() noexcept
{
    if (!finished_)
        replaceEarlier();
}

void LargeWrite::nothingWritten() noexcept
{
    if (finished_)
        return;
    finished_ = true;
    try {
        removeDurably(folder(), file_);
    } catch (const std::exception &e) {
        keepError(QStringLiteral("LargeWrite - finish error"), e);
    }
}

void LargeWrite::finish() noexcept
{
    if (finished_)
        return;
    finished_ = true;
    try {
        const std::string where = folder();
        removeDurably(where, file_);
        // An earlier run of the same change, also one whose file could not be replaced,
        // and one set aside as damaged: the change is whole now.
        for (const Intent &intent : recorded())
            if (intent.target == target_) {
                removeDurably(where, intent.file);
                toldIsRead(intent.file);
            }
        for (const auto &[name, read] : setAsideFiles(where))
            if (read.target == target_ && read.kind == record_["kind"].get<std::string>()) {
                removeDurably(where, name);
                toldIsRead(name.substr(0, name.size() - std::string(kSetAside).size()));
            }
        earlier_.clear();
    } catch (const std::exception &e) {
        keepError(QStringLiteral("LargeWrite - finish error"), e);
    }
}

void LargeWrite::tell(const QString &title, const QString &told) const noexcept
{
    StartNotices::tell(file_, title, told);
}

std::vector<LargeWrite::Intent> LargeWrite::recorded()
{
    const std::string where = folder();
    std::vector<Intent> out;
    for (const std::string &name : intentionFiles(where))
        if (auto read = readIntent(where, name); read.intent)
            out.push_back(std::move(*read.intent));
    return out;
}

bool LargeWrite::isSetAside(const std::string &kind, const std::string &target)
{
    const auto all = setAsideFiles(folder());
    return std::any_of(all.begin(), all.end(),
                       [&](const auto &f) { return f.second.kind == kind && f.second.target == target; });
}

bool LargeWrite::isRecorded(const std::string &kind, const std::string &target)
{
    const auto all = recorded();
    return std::any_of(all.begin(), all.end(), [&](const Intent &i) { return i.kind == kind && i.target == target; });
}

namespace {

[[noreturn]] void misfit(const char *name, const char *what)
{
    throw LargeWrite::Damaged(std::string("the argument \"") + name + "\" of an intention is not " + what);
}

const JsonMap &found(const JsonMap &in, const char *name, const char *what)
{
    if (!in.is_object())
        misfit(name, what);
    const auto at = in.find(name);
    if (at == in.end())
        misfit(name, what);
    return *at;
}

} // namespace

const JsonMap &LargeWrite::listArgument(const JsonMap &in, const char *name, bool mayBeEmpty)
{
    const JsonMap &v = found(in, name, "a list");
    if (!v.is_array() || (!mayBeEmpty && v.empty()))
        misfit(name, mayBeEmpty ? "a list" : "a list of one or more");
    return v;
}

const JsonMap &LargeWrite::objectArgument(const JsonMap &in, const char *name)
{
    const JsonMap &v = found(in, name, "an object");
    if (!v.is_object())
        misfit(name, "an object");
    return v;
}

std::string LargeWrite::textArgument(const JsonMap &in, const char *name, bool mayBeEmpty)
{
    const JsonMap &v = found(in, name, "a text");
    if (!v.is_string() || (!mayBeEmpty && v.get_ref<const std::string &>().empty()))
        misfit(name, mayBeEmpty ? "a text" : "a text of one or more letters");
    return v.get<std::string>();
}

bool LargeWrite::flagArgument(const JsonMap &in, const char *name)
{
    const JsonMap &v = found(in, name, "true or false");
    if (!v.is_boolean())
        misfit(name, "true or false");
    return v.get<bool>();
}

std::int64_t LargeWrite::wholeArgument(const JsonMap &in, const char *name, std::int64_t least, std::int64_t most)
{
    const JsonMap &v = found(in, name, "a whole number in its range");
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) && std::int64_t(u) >= least
            && std::int64_t(u) <= most)
            return std::int64_t(u);
    } else if (v.is_number_integer()) {
        const std::int64_t i = v.get<std::int64_t>();
        if (i >= least && i <= most)
            return i;
    }
    misfit(name, "a whole number in its range");
}

yurn::Key LargeWrite::keyArgument(const JsonMap &value)
{
    if (value.is_number_integer()) {
        const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= 0xFFFFFFFFull
                                                     : value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() <= 0xFFFFFFFFll;
        if (fits)
            return yurn::Key(value.get<std::int64_t>());
    } else if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        if (!text.empty() && text.size() <= 255)
            return yurn::Key(text);
    }
    throw Damaged("a key in an intention is neither a whole number from 0 to 2^32 - 1 nor a text of 1 to 255 bytes");
}

namespace {

const QString &damagedTold()
{
    static const QString text =
        QStringLiteral("یادداشت یک کار بزرگ نیمه‌کاره (بازگردانی پشتیبان، حذف بازه‌ای، تغییر نام دسته یا تگ، "
                       "یا ترتیب دلخواه) آسیب دیده بود و کنار گذاشته شد؛ آخرین کار بزرگی را که انجام دادید "
                       "بررسی کنید و در صورت نیاز دوباره انجام دهید.");
    return text;
}

const QString &unreadNowTold()
{
    static const QString text =
        QStringLiteral("یادداشت یک کار بزرگ نیمه‌کاره (بازگردانی پشتیبان، حذف بازه‌ای، تغییر نام دسته یا تگ، "
                       "یا ترتیب دلخواه) این بار از دیسک خوانده نشد و دست‌نخورده سر جایش ماند؛ "
                       "در شروع بعدی برنامه دوباره خوانده و کامل می‌شود.");
    return text;
}

const QString &unknownKindTold()
{
    static const QString text =
        QStringLiteral("یادداشت یک کار بزرگ نیمه‌کاره از نوعی است که این نسخهٔ برنامه نمی‌شناسد (شاید نسخهٔ "
                       "تازه‌تری از برنامه آن را نوشته است) و کنار گذاشته شد؛ آن کار را با همان نسخه یا نسخهٔ "
                       "تازه‌تر بررسی کنید و در صورت نیاز دوباره انجام دهید.");
    return text;
}

} // namespace

QStringList LargeWrite::finishLeftBehind(const std::map<std::string, Kind> &kinds, const Keep &keep)
{
    QStringList messages;
    std::string where;
    std::vector<std::string> names;
    try {
        where = folder();
        // A temporary file is an intention a crash cut before it was recorded: its change
        // never started.
        for (const std::string &name : env().listFolder(where))
            if (startsWith(name, filePrefix) && endsWith(name, std::string(kSuffix) + kTemporary))
                env().removeFile(yurn::joinPath(where, name));
        names = intentionFiles(where);
    } catch (const std::exception &e) {
        keepError(QStringLiteral("LargeWrite - start error"), e);
        return messages;
    }
    // What is told is kept before the intention goes: a crash in between tells it again.
    auto kept = [&keep](const std::string &name, const QString &told) {
        if (!keep)
            return true;
        try {
            keep(name, told);
            return true;
        } catch (const std::exception &e) {
            keepError(QStringLiteral("LargeWrite - keep told error"), e);
            return false;
        }
    };
    // Told, then renamed out of the way: never carried out, never told again.
    auto setAside = [&](const std::string &name, const QString &told, const std::exception &why) {
        keepError(QStringLiteral("LargeWrite - intention set aside"), why);
        messages << told;
        if (!kept(name, told))
            return; // told again at the next start
        try {
            env().renameFile(yurn::joinPath(where, name), yurn::joinPath(where, name + kSetAside));
            env().syncDirectory(where);
        } catch (const std::exception &e) {
            keepError(QStringLiteral("LargeWrite - damaged intention"), e);
        }
    };
    // What was left half done by a damaged intention of a known kind, as its target says.
    auto damaged = [&kinds](const std::string &kind, const std::string &target) {
        const auto k = kinds.find(kind);
        QString told;
        if (k != kinds.end() && k->second.setAside && !target.empty()) {
            try {
                told = k->second.setAside(target);
            } catch (const std::exception &) {
                told.clear();
            }
        }
        return told.isEmpty() ? damagedTold() : told;
    };
    for (const std::string &name : names) {
        const ReadIntent read = readIntent(where, name);
        if (read.gone)
            continue;
        if (read.readError) {
            // Not damage: the file is kept as it is and read again at the next start.
            const std::runtime_error why(*read.readError);
            keepError(QStringLiteral("LargeWrite - intention not read"), why);
            QString told = unreadNowTold();
            const QString reason = ErrorReasons::of(why);
            if (!reason.isEmpty())
                told += QLatin1Char('\n') + reason;
            messages << told;
            kept(name, told);
            continue;
        }
        if (!read.intent) {
            // Renamed into place only once whole and synced: damaged from outside.
            setAside(name, damaged(read.kind, read.target),
                     std::runtime_error("the intention " + name + " cannot be read: " + read.why));
            continue;
        }
        const auto intent = read.intent;
        const auto kind = kinds.find(intent->kind);
        if (kind == kinds.end()) {
            setAside(name, unknownKindTold(),
                     std::runtime_error("an intention of the unknown kind \"" + intent->kind + "\" in " + name));
            continue;
        }
        QString described;
        QString told;
        try {
            described = kind->second.describe(*intent);
            told = kind->second.finish(*intent);
            if (told.isEmpty())
                told = described + QStringLiteral(" که پیش‌تر نیمه‌کاره مانده بود، اکنون کامل شد.");
        } catch (const Damaged &e) {
            setAside(name, damaged(intent->kind, intent->target), e);
            continue;
        } catch (const JsonMap::exception &e) {
            setAside(name, damaged(intent->kind, intent->target), e);
            continue;
        } catch (const std::exception &e) {
            keepError(QStringLiteral("LargeWrite - finish at start error"), e);
            told = (described.isEmpty() ? QStringLiteral("کاری بزرگ") : described)
                   + QStringLiteral(" که پیش‌تر نیمه‌کاره مانده بود، اکنون هم کامل نشد. ")
                   + QStringLiteral("در شروع بعدی برنامه دوباره کامل می‌شود؛ یا پس از رفع مشکل همان کار را دوباره انجام دهید.");
            const QString reason = ErrorReasons::of(e);
            if (!reason.isEmpty())
                told += QLatin1Char('\n') + reason;
            messages << told;
            kept(name, told);
            continue;
        }
        messages << told;
        if (!kept(name, told))
            continue; // finished; told now, and again at the next start
        try {
            removeDurably(where, name);
        } catch (const std::exception &e) {
            keepError(QStringLiteral("LargeWrite - finish at start error"), e);
        }
    }
    return messages;
}

void LargeWrite::writeFileWhole(const std::string &folder, const std::string &name, std::string_view bytes,
                                const char *temporarySuffix)
{
    const std::string path = yurn::joinPath(folder, name);
    const std::string temporary = path + temporarySuffix;
    try {
        auto file = env().open(temporary, yurn::Env::Mode::WriteTruncate);
        file->writeAt(0, reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
        file->sync();
        file->close();
        env().renameFile(temporary, path);
    } catch (...) {
        try {
            if (env().fileExists(temporary))
                env().removeFile(temporary);
        } catch (...) {
        }
        throw;
    }
    env().syncDirectory(folder);
}
