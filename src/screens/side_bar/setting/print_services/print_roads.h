#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QObject;

// The three ways a document leaves the program, behind one seam so that the choice of
// road can be tested with stand-ins. Each reports once through `done`: none when the job
// was handed over, `cancelled` when the user closed the print dialog without printing,
// else the failure's text.
class PrintRoads {
public:
    using Done = std::function<void(std::optional<QString> error)>;

    // The report of a print dialog closed without printing: nothing went out, and nothing
    // failed either.
    static inline const QString cancelled = QStringLiteral("چاپ لغو شد");
    static bool isCancel(const std::optional<QString> &report) { return report && *report == cancelled; }

    virtual ~PrintRoads() = default;

    // Sends a finished ESC/POS job to a receipt printer at "host" or "host:port".
    virtual void sendToNetwork(const QString &address, const QByteArray &job, Done done) = 0;

    // Whether the system still lists the printer kept in the shop record.
    virtual bool systemPrinterExists(const QVariantMap &printer) = 0;

    // Prints every page of the PDF on that printer, without a dialog.
    virtual void printOnSystem(const QVariantMap &printer, const QByteArray &pdf, Done done) = 0;

    // Opens the system print dialog (never modal-blocking) and prints every page on the
    // chosen printer.
    virtual void printWithDialog(QObject *context, const QByteArray &pdf, Done done) = 0;

    // The roads the program uses: installed by the window's set-up; without them only
    // the network road works and the system roads report that they are missing.
    static PrintRoads &installed();
    static void install(PrintRoads *roads);
};
