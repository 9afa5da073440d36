#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class PrintRoads;
class QObject;
class UserProvider;

// Puts one finished PDF document on paper, on printer 1 (invoices) or printer 2 (kitchen
// tickets; any number other than 1). The road is chosen from the shop's settings at the
// moment of printing:
//  - network printing on: every page as one ESC/POS job to the slot's address;
//  - else the slot's system printer, without a dialog ("پرینتر «name» پیدا نشد" and the
//    dialog when the system no longer lists it);
//  - else the system print dialog.
// Failures end in the error handler with an error snack bar; nothing is passed on.
class PrintServices {
public:
    // The titles the person reads above the cause of a failed print, and the error record keeps.
    static inline const QString escPosErrorTitle = QStringLiteral("چاپ روی پرینتر شبکه انجام نشد");
    static inline const QString printErrorTitle = QStringLiteral("چاپ انجام نشد");

    PrintServices(QObject *context, QByteArray bytes, int printerNumber, PrintRoads *roads = nullptr);

    // Starts the print; `done` (optional) is called once when the job was handed over or
    // has failed.
    void printPriority(std::function<void()> done = {});
    // The same, telling `outcome` once whether the job went out (no error), was cancelled
    // in the print dialog (PrintRoads::cancelled) or why not.
    using Outcome = std::function<void(const std::optional<QString> &error)>;
    void printReporting(Outcome outcome);
    // The printer the job goes to as the user knows it: its address on the network, or
    // the system printer's name ("" when none is chosen).
    QString printerDescription() const;

    std::optional<QVariantMap> selectedPrinter() const;
    QString printerIp() const;

private:
    void escPosPrint(const QString &address, Outcome done);
    void systemPrint(const std::optional<QVariantMap> &printer, Outcome done);

    QPointer<QObject> context_;
    QByteArray bytes_;
    int printerNumber_;
    PrintRoads *roads_;
};
