/*
 * Chooses one PDF generator by the settings' print type, or runs the social picture export, and
 * hands back the generator's outcome. Each generator is a temporary built from the context and the
 * wares and used for a single call, so nothing is kept between exports here. A std::exception
 * thrown on the way becomes a failed outcome with a title and the exception's text, so the caller
 * reads such a failure from the result.
 */
#include "common/pdf_grok/ware_list/ware_list_export.h"

#include <QCoreApplication>

#include "common/pdf_grok/ware_list/catalog_pdf_api.h"
#include "common/pdf_grok/ware_list/custom_pdf_api.h"
#include "common/pdf_grok/ware_list/modern_custom_pdf_api.h"
#include "common/pdf_grok/ware_list/page_templates.h"
#include "common/pdf_grok/ware_list/social_export_api.h"
#include "common/pdf_grok/ware_list/simple_pdf_api.h"

namespace WareListExport {

QString defaultFileName(const QString &printType)
{
    // Built on the first call and only read afterwards; C++ makes that first initialisation
    // thread-safe.
    static const QMap<QString, QString> names{
        {QStringLiteral("custom"), QStringLiteral("custom_ware_list.pdf")},
        {QStringLiteral("modernCustom"), QStringLiteral("modern_custom_ware_list.pdf")},
        {QStringLiteral("ticket"), QStringLiteral("ticket_ware_list.pdf")},
        {QStringLiteral("catalog"), QStringLiteral("catalog_ware_list.pdf")},
        {QStringLiteral("catalog2"), QStringLiteral("catalog2_ware_list.pdf")},
        {QStringLiteral("catalog3"), QStringLiteral("catalog3_ware_list.pdf")},
        {QStringLiteral("catalogFullPage"), QStringLiteral("catalog_fullpage_list.pdf")},
        {QStringLiteral("imagesOnly"), QStringLiteral("images_only_gallery.pdf")},
    };
    // A new template needs an entry here as well as a branch in generatePdf(); without the entry
    // its key gets the simple list's name.
    return names.value(printType, QStringLiteral("simple_ware_list.pdf"));
}

WareListOutcome generatePdf(const WareListContext &context, const QList<Ware> &wares)
{
    const QString key = context.settings.printType;
    try {
        // The comparisons are case-sensitive and match the whole key, so "Catalog" would miss each
        // branch and end at the simple list.
        if (key == QLatin1String("custom"))
            return CustomPdfApi(context, wares).generateCustomWareList();
        if (key == QLatin1String("modernCustom"))
            return ModernCustomPdfApi(context, wares).generateModernCustom();
        if (key == QLatin1String("ticket"))
            return TicketPdfApi(context, wares).generateTicketWareList();
        if (key == QLatin1String("catalog"))
            return CatalogPdfApi(context, wares).generateCatalog();
        if (key == QLatin1String("catalog2"))
            return Catalog2PdfApi(context, wares).generateCatalog2();
        if (key == QLatin1String("catalog3"))
            return Catalog3PdfApi(context, wares).generateCatalog3();
        if (key == QLatin1String("catalogFullPage"))
            return CatalogFullPagePdfApi(context, wares).generateCatalogFullPage();
        if (key == QLatin1String("imagesOnly"))
            return ImagesOnlyPdfApi(context, wares).generateImagesOnly();
        return SimplePdfApi(context, wares).generateSimpleWareList();
    } catch (const std::exception &e) {
        // ok keeps its default of false and filePath stays empty, which marks the outcome as
        // failed; fromStdString() reads the exception's text as UTF-8.
        WareListOutcome outcome;
        outcome.failureTitle = QStringLiteral("خطا در تولید فایل PDF");
        outcome.error = QString::fromStdString(e.what());
        return outcome;
    }
}

WareListOutcome generateSocialImage(const WareListContext &context, const QList<Ware> &wares, SocialFormat format)
{
    try {
        return SocialExportApi(context, wares).generateSocialImage(format);
    } catch (const std::exception &e) {
        WareListOutcome outcome;
        outcome.failureTitle = QStringLiteral("خطا در ساخت تصویر");
        outcome.error = QString::fromStdString(e.what());
        return outcome;
    }
}

} // namespace WareListExport
