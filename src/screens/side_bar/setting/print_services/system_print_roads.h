#pragma once

#include "print_roads.h"

// The program's print roads: the TCP sender for receipt printers, the system's printers
// through QPrinter (the stored "url" is the print queue), and QPrintDialog opened with
// open(). Every page goes on a paper of its own size at 300 dpi; the job is "Document".
class SystemPrintRoads : public PrintRoads {
public:
    static inline const QString jobName = QStringLiteral("Document");

    void sendToNetwork(const QString &address, const QByteArray &job, Done done) override;
    bool systemPrinterExists(const QVariantMap &printer) override;
    void printOnSystem(const QVariantMap &printer, const QByteArray &pdf, Done done) override;
    void printWithDialog(QObject *context, const QByteArray &pdf, Done done) override;

    // Installs one instance for the whole run.
    static void installForApp();
};
