#pragma once

#include <QByteArray>
#include <QString>

class QObject;
class QUrl;
#include <functional>
#include <optional>

#include "common/pdf/doc_document.h"

// Puts documents into the user's documents folder and opens files with their program.
class PdfApi {
public:
    // Writes the document (or the bytes) to "<documents>/<fileName>", replacing a file of
    // that name only once the new one is complete. Gives the file's path; throws
    // std::runtime_error when it cannot be written (the old file stays).
    static QString saveDocument(const QString &fileName, doc::Document &document);
    static QString saveUni8File(const QString &fileName, const QByteArray &bytes);
    // Opens a file with the program the system associates with it. A failure is reported
    // through the error handler and, with a `context` (the screen that asked), told to the
    // user: where the file lies, with a way to open its folder (the installed failure
    // presenter; without one a message naming the place).
    static void openFile(const QString &path, QObject *context = nullptr);
    // Opens the folder that holds a file in the system's file manager (through the same
    // opener); a failure is reported the same way, with a message naming the folder.
    static void openFolderOf(const QString &path, QObject *context = nullptr);
    // How a file that could not be opened is told to the user (the window installs a
    // dialog with "باز کردن پوشه"); an empty function restores the plain message.
    using OpenFailurePresenter = std::function<void(QObject *context, const QString &path)>;
    static void setOpenFailurePresenter(OpenFailurePresenter presenter);
    // The words of that message: the file could not be opened, and where it lies.
    static QString openFailureText(const QString &path);

    // Writes bytes to a path through QSaveFile; throws std::runtime_error on failure.
    static void writeFile(const QString &path, const QByteArray &bytes);
    // Hands an address (a mail draft, say) to the program the system names for it, through
    // the same opener (given the address's text); false when none was started. The caller
    // tells the person.
    static bool openAddress(const QUrl &address);
    // Replaces how files and addresses are opened (tests); an empty function restores the
    // system's way.
    static void setOpener(std::function<bool(const QString &path)> opener);
};

// The file name of an exported invoice and its export through a save dialog.
class PdfExportTools {
public:
    // "<safe name>-<number>-<yyyy-MM-dd-HH-mm-ss>.pdf" at the time of `Clock`.
    static QString invoiceFileName(qint64 billNumber, const QString &name);
    // The name as it may stand in a file name: trimmed, characters that files cannot hold
    // and runs of blanks become single "-"; "بدون-نام" when nothing is left.
    static QString safeName(const QString &name);
    // Asks `choosePath` (given the title and the suggested name) where to save; writes the
    // bytes there and gives the file's location as a file URL, or none when cancelled.
    using PathChooser = std::function<std::optional<QString>(const QString &title, const QString &suggested)>;
    static std::optional<QString> shareOrSave(const QByteArray &bytes, const QString &suggestedName,
                                              const PathChooser &choosePath);
    static QString dialogTitle() { return QStringLiteral("انتخاب مسیر ذخیره PDF"); }
};
