/*
 * Holds the one program-wide choice of print roads, with a built-in fallback that can only reach
 * network printers.
 */
#include "print_roads.h"

#include "network_print_sender.h"

namespace {

// The network road alone; the system roads come with the window's set-up.
class NetworkOnlyRoads : public PrintRoads {
public:
    void sendToNetwork(const QString &address, const QByteArray &job, Done done) override
    {
        NetworkPrintSender::send(address, job, std::move(done));
    }
    bool systemPrinterExists(const QVariantMap &) override { return false; }
    // Calls `done` before returning, so callers must be ready for a report during the call itself.
    void printOnSystem(const QVariantMap &, const QByteArray &, Done done) override
    {
        done(QStringLiteral("چاپ با پرینترهای سیستم در دسترس نیست"));
    }
    void printWithDialog(QObject *, const QByteArray &, Done done) override
    {
        done(QStringLiteral("چاپ با پرینترهای سیستم در دسترس نیست"));
    }
};

// Returns a reference to the pointer so that install() can replace it. The pointed-to object is
// not owned, and null brings the fallback back.
PrintRoads *&installedRoads()
{
    static PrintRoads *roads = nullptr;
    return roads;
}

} // namespace

PrintRoads &PrintRoads::installed()
{
    static NetworkOnlyRoads fallback;
    PrintRoads *roads = installedRoads();
    return roads ? *roads : fallback;
}

void PrintRoads::install(PrintRoads *roads)
{
    installedRoads() = roads;
}

