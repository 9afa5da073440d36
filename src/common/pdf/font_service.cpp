#include "common/pdf/font_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <stdexcept>

#include "services/address.h"

static void initDocumentFonts()
{
    // Once, whichever thread reads a font first.
    static const bool registered = [] {
        Q_INIT_RESOURCE(fonts);
        return true;
    }();
    (void)registered;
}

const QStringList &FontService::builtInKeys()
{
    static const QStringList keys{
        QStringLiteral("mitra"), QStringLiteral("sahel"), QStringLiteral("sahel-Bold"), QStringLiteral("koodak"),
        QStringLiteral("roya"), QStringLiteral("royab"), QStringLiteral("terafik"), QStringLiteral("terafikb"),
        QStringLiteral("elham"), QStringLiteral("titr"), QStringLiteral("lalezar"), QStringLiteral("arial"),
        QStringLiteral("arialbd")};
    return keys;
}

QString FontService::getFontsDirectory()
{
    const std::optional<QString> docs = Address::documentsDirectory();
    if (!docs)
        throw std::runtime_error("The documents folder is not available.");
    const QString path = *docs + QStringLiteral("/custom_fonts");
    if (!QDir().mkpath(path))
        throw std::runtime_error(("Cannot create the folder " + path).toStdString());
    return path;
}

bool FontService::isSafeCustomKey(const QString &key)
{
    return !key.isEmpty() && !key.contains(QLatin1Char('/')) && !key.contains(QLatin1Char('\\'))
        && !key.contains(QLatin1String("..")) && !key.startsWith(QLatin1Char('.'));
}

QStringList FontService::getCustomFonts()
{
    try {
        QDir dir(getFontsDirectory());
        if (!dir.isReadable())
            return {};
        QStringList keys;
        for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            const QString name = info.fileName();
            if (!name.endsWith(QLatin1String(".ttf")))
                continue;
            const QString key = name.chopped(4);
            if (isSafeCustomKey(key))
                keys.append(key);
        }
        return keys;
    } catch (...) {
        return {};
    }
}

bool FontService::isCustomFont(const QString &key) { return getCustomFonts().contains(key); }

std::optional<QString> FontService::getFontPath(const QString &key)
{
    if (builtInKeys().contains(key))
        return QStringLiteral("assets/fonts/") + key + QStringLiteral(".ttf");
    if (!isSafeCustomKey(key))
        return std::nullopt;
    try {
        const QString path = getFontsDirectory() + QLatin1Char('/') + key + QStringLiteral(".ttf");
        if (QFileInfo(path).isFile())
            return path;
    } catch (...) {
    }
    return std::nullopt;
}

QStringList FontService::getAllFonts()
{
    QStringList all = getCustomFonts();
    all.append(builtInKeys());
    return all;
}

QByteArray FontService::readFontBytes(const QString &path)
{
    initDocumentFonts();
    QFile f(isAssetPath(path) ? QStringLiteral(":/") + path : path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace DocumentFonts {

namespace {

// Documents are built on worker threads too: the caches below are shared by all of them.
QMutex &cacheLock()
{
    static QMutex lock;
    return lock;
}

QString registerBytes(const QByteArray &bytes)
{
    static QHash<QByteArray, QString> families;
    QMutexLocker locker(&cacheLock());
    if (bytes.isEmpty())
        return {};
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    auto it = families.constFind(hash);
    if (it != families.constEnd())
        return *it;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    const QString family = names.isEmpty() ? QString() : names.first();
    if (!family.isEmpty())
        families.insert(hash, family);
    return family;
}

} // namespace

static QString loadPackaged(const QString &assetPath)
{
    // Packaged files never change while the program runs: each is read once.
    static QHash<QString, QString> loaded;
    {
        QMutexLocker locker(&cacheLock());
        auto it = loaded.constFind(assetPath);
        if (it != loaded.constEnd())
            return *it;
    }
    const QString family = registerBytes(FontService::readFontBytes(assetPath));
    if (!family.isEmpty()) {
        QMutexLocker locker(&cacheLock());
        loaded.insert(assetPath, family);
    }
    return family;
}

QString loadFamily(const QString &name)
{
    const std::optional<QString> path = FontService::getFontPath(name);
    QString family;
    if (path && !FontService::isAssetPath(*path) && QFileInfo(*path).isFile())
        family = registerBytes(FontService::readFontBytes(*path));
    if (family.isEmpty()) {
        const QString packaged = (path && FontService::isAssetPath(*path))
            ? *path
            : (FontService::isSafeCustomKey(name) ? QStringLiteral("assets/fonts/") + name + QStringLiteral(".ttf") : QString());
        if (!packaged.isEmpty())
            family = loadPackaged(packaged);
    }
    if (family.isEmpty())
        family = loadPackaged(QStringLiteral("assets/fonts/mitra.ttf"));
    return family;
}

QString fallbackFamily()
{
    // Its bold face too, so that bold text falling back to it is drawn with a real bold.
    loadFamily(QStringLiteral("tahomabd"));
    return loadFamily(QStringLiteral("tahoma"));
}

} // namespace DocumentFonts
