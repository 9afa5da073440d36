#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "models/print_settings.h"
#include "models/shop.h"
#include "models/ware.h"

// Everything a ware-list document needs, taken once on the UI thread so that a generator can
// run anywhere (a worker thread, a test, a benchmark) without touching boxes or widgets.
struct WareListContext
{
    PrintSettingsFields settings;                // the settings being edited
    ShopFields shop;                             // the shop record (name, currencies, labels)
    QString imageFolder;                         // where relative picture paths resolve
    QString outputFolder;                        // where PDF files are written (documents)
    QString tempFolder;                          // where the social pictures are written
    Qt::LayoutDirection direction = Qt::RightToLeft; // the screen's direction ("default")
    QDate today;                                 // from Clock
    QMap<QString, QString> categoryImages;       // category name -> picture file
    QString alternativeCurrency = QStringLiteral("ریال"); // code of the shop's second currency
};

// What one export gave: the written file, or the failure's title and text. Warnings name
// what was left out or replaced (an unreadable picture, a serial without bars).
struct WareListOutcome
{
    bool ok = false;
    QString filePath;
    QString failureTitle;
    QString error;
    QStringList warnings;
};

enum class SocialFormat { Post, Story };

namespace WareListExport {
// The file name a template writes when the settings name none, each template its own (an
// unknown key is the simple list's).
QString defaultFileName(const QString &printType);
// Builds the template named by settings.printType over the wares (already filtered, sorted
// and grouped by the caller) and writes the PDF into context.outputFolder.
WareListOutcome generatePdf(const WareListContext &context, const QList<Ware> &wares);
// Writes the post (square) or story picture into context.tempFolder.
WareListOutcome generateSocialImage(const WareListContext &context, const QList<Ware> &wares,
                                    SocialFormat format);
} // namespace WareListExport
