#include "services/large_write/large_write.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "constants/error_handler.h"
#include "constants/error_reasons.h"
#include "models/json_guard.h"
#include "io/env.h"
#include "registry/yurn.h"
#include "services/yurn_boxes.h"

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

// Writes `text` as the file `name` of the folder, whole or not at all: under a temporary
// name, synced, renamed over `name` (a file this program wrote), the folder synced.
void writeWhole(const std::string &folder, const std::string &name, const std::string &text)
{
    const std::string path = yurn::joinPath(folder, name);
    const std::string temporary = path + kTemporary;
    try {
        auto file = env().open(temporary, yurn::Env::Mode::WriteTruncate);
        file->writeAt(0, reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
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

void removeDurably(const std::string &folder, const std::string &name)
{
    const std::string path = yurn::joinPath(folder, name);
    if (env().fileExists(path))
        env().removeFile(path);
    env().syncDirectory(folder);
}

std::optional<LargeWrite::Intent> readIntent(const std::string &folder, const std::string &name)
{
    try {
        const std::vector<std::uint8_t> bytes = env().readFile(yurn::joinPath(folder, name));
        const JsonMap map = JsonGuard::parse(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
        LargeWrite::Intent intent;
        intent.file = name;
        intent.kind = map.at("kind").get<std::string>();
        intent.target = map.at("target").get<std::string>();
        intent.args = map.value("args", JsonMap::object());
        intent.done = map.value("done", std::int64_t(0));
        intent.total = map.value("total", std::int64_t(0));
        return intent;
    } catch (const std::exception &) {
        return std::nullopt;
    }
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
        for (const std::string &name : earlier_)
            removeDurably(where, name);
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
        // An earlier run of the same change, also one whose file could not be replaced.
        for (const Intent &intent : recorded())
            if (intent.target == target_)
                removeDurably(where, intent.file);
        earlier_.clear();
    } catch (const std::exception &e) {
        keepError(QStringLiteral("LargeWrite - finish error"), e);
    }
}

std::vector<LargeWrite::Intent> LargeWrite::recorded()
{
    const std::string where = folder();
    std::vector<Intent> out;
    for (const std::string &name : intentionFiles(where))
        if (auto intent = readIntent(where, name))
            out.push_back(std::move(*intent));
    return out;
}

bool LargeWrite::isRecorded(const std::string &kind, const std::string &target)
{
    const auto all = recorded();
    return std::any_of(all.begin(), all.end(), [&](const Intent &i) { return i.kind == kind && i.target == target; });
}

const JsonMap &LargeWrite::listArgument(const Intent &intent, const char *name)
{
    const auto found = intent.args.find(name);
    if (found == intent.args.end() || !found->is_array())
        throw Damaged(std::string("the argument \"") + name + "\" of an intention of \"" + intent.kind + "\" is not a list");
    return *found;
}

std::string LargeWrite::textArgument(const Intent &intent, const char *name)
{
    const auto found = intent.args.find(name);
    if (found == intent.args.end() || !found->is_string())
        throw Damaged(std::string("the argument \"") + name + "\" of an intention of \"" + intent.kind + "\" is not a text");
    return found->get<std::string>();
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
            return;
        try {
            env().renameFile(yurn::joinPath(where, name), yurn::joinPath(where, name + ".damaged"));
            env().syncDirectory(where);
        } catch (const std::exception &e) {
            keepError(QStringLiteral("LargeWrite - damaged intention"), e);
        }
    };
    for (const std::string &name : names) {
        const auto intent = readIntent(where, name);
        if (!intent) {
            // Renamed into place only once whole and synced: damaged from outside.
            setAside(name, damagedTold(), std::runtime_error("the intention " + name + " cannot be read"));
            continue;
        }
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
            setAside(name, damagedTold(), e);
            continue;
        } catch (const JsonMap::exception &e) {
            setAside(name, damagedTold(), e);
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
