#include "common/pdf/pdf_api.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <stdexcept>

#include "common/time/clock.h"
#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "services/address.h"

namespace {
std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> fn;
    return fn;
}

PdfApi::OpenFailurePresenter &failurePresenter()
{
    static PdfApi::OpenFailurePresenter fn;
    return fn;
}

QString documentsPath(const QString &fileName)
{
    const std::optional<QString> docs = Address::documentsDirectory();
    if (!docs)
        throw std::runtime_error("The documents folder is not available.");
    return *docs + QLatin1Char('/') + fileName;
}
} // namespace

void PdfApi::writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(("Cannot write " + path + ": " + file.errorString()).toStdString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw std::runtime_error(("Cannot write " + path + ": " + why).toStdString());
    }
    if (!file.commit())
        throw std::runtime_error(("Cannot write " + path + ": " + file.errorString()).toStdString());
}

QString PdfApi::saveDocument(const QString &fileName, doc::Document &document)
{
    QString error;
    const QByteArray bytes = document.toPdf(&error);
    if (bytes.isEmpty())
        throw std::runtime_error(error.isEmpty() ? "The PDF could not be made." : error.toStdString());
    return saveUni8File(fileName, bytes);
}

QString PdfApi::saveUni8File(const QString &fileName, const QByteArray &bytes)
{
    const QString path = documentsPath(fileName);
    writeFile(path, bytes);
    return path;
}

void PdfApi::setOpener(std::function<bool(const QString &)> fn) { opener() = std::move(fn); }

namespace {

// Hands a path to the system (or the test's opener); a failure goes through the error path
// (kept and printed) and gives false.
bool openPath(const QString &path, const QString &route, const QString &title)
{
    try {
        const bool ok = opener() ? opener()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        if (!ok)
            throw std::runtime_error(("No program opened " + path).toStdString());
        return true;
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(nullptr, e, {.route = route, .showSnackbar = true, .title = title});
    }
    return false;
}

} // namespace

bool PdfApi::openAddress(const QUrl &address)
{
    try {
        const bool ok = opener() ? opener()(address.toString()) : QDesktopServices::openUrl(address);
        if (!ok)
            throw std::runtime_error(("No program opened " + address.scheme() + ":").toStdString());
        return true;
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(nullptr, e, {.route = QStringLiteral("pdf_api openAddress error")});
    }
    return false;
}

QString PdfApi::openFailureText(const QString &path)
{
    // The path reads left to right inside the Persian line, its digits as they are.
    return QStringLiteral("برنامه‌ای برای باز کردن این فایل پیدا نشد. فایل در این مسیر است:\n")
        + BidiText::path(QDir::toNativeSeparators(path));
}

void PdfApi::setOpenFailurePresenter(OpenFailurePresenter presenter)
{
    failurePresenter() = std::move(presenter);
}

void PdfApi::openFile(const QString &path, QObject *context)
{
    const bool pdf = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    const bool opened = pdf ? openPath(path, QStringLiteral("pdf_api openPdf error"), QStringLiteral("خطا در باز کردن فایل پی دی اف"))
                            : openPath(path, QStringLiteral("pdf_api openFile error"), QStringLiteral("خطا در باز کردن فایل"));
    if (opened || !context)
        return;
    if (failurePresenter())
        failurePresenter()(context, path);
    else
        UserMessages::showSnack(context, openFailureText(path), SnackType::error);
}

void PdfApi::openFolderOf(const QString &path, QObject *context)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!openPath(folder, QStringLiteral("pdf_api openFolder error"), QStringLiteral("خطا در باز کردن پوشه")) && context)
        UserMessages::showSnack(context,
                                QStringLiteral("پوشه باز نشد: ") + BidiText::path(QDir::toNativeSeparators(folder)),
                                SnackType::error);
}

QString PdfExportTools::safeName(const QString &name)
{
    QString s = name.trimmed();
    static const QRegularExpression bad(QStringLiteral("[<>:\"/\\\\|?*]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression dashes(QStringLiteral("-+"));
    s.replace(bad, QStringLiteral("-"));
    s.replace(blanks, QStringLiteral("-"));
    s.replace(dashes, QStringLiteral("-"));
    if (s.isEmpty())
        s = QStringLiteral("بدون-نام");
    return s;
}

QString PdfExportTools::invoiceFileName(qint64 billNumber, const QString &name)
{
    return safeName(name) + QLatin1Char('-') + QString::number(billNumber) + QLatin1Char('-')
        + Clock::now().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")) + QStringLiteral(".pdf");
}

std::optional<QString> PdfExportTools::shareOrSave(const QByteArray &bytes, const QString &suggestedName,
                                                   const PathChooser &choosePath)
{
    const std::optional<QString> path = choosePath ? choosePath(dialogTitle(), suggestedName) : std::nullopt;
    if (!path || path->isEmpty())
        return std::nullopt;
    PdfApi::writeFile(*path, bytes);
    return QUrl::fromLocalFile(QFileInfo(*path).absoluteFilePath()).toString();
}
