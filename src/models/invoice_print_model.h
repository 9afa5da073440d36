#pragma once

#include <QString>
#include <optional>

#include "models/stored_record.h"

struct InvoicePrintModelFields
{
    bool showHeader = true;
    bool showFooter = true;
    bool showCustomerInfo = true;
    bool showUnitPrice = true;
    bool showTotalPrice = true;
    bool showDiscount = true;
    bool showTax = true;
    QString fontFamily = QStringLiteral("mitra");
    double fontSize = 12;
    bool fontBold = false;
    std::int64_t fontColor = 0xFF000000; // ARGB; 0xFF000000 means automatic
    std::optional<QString> headerImagePath;
    std::optional<QString> backgroundImagePath;
    std::optional<QString> watermarkImagePath;
    double watermarkOpacity = 0.3;
    std::int64_t tableBorderColor = 0; // fully transparent
    double tableBorderWidth = 1;
    std::optional<std::int64_t> tableHeaderColor;
    std::optional<std::int64_t> tableRowColor;
    QString pageOrientation = QStringLiteral("portrait");
    double pageMargin = 20; // millimetres
    QString textAlignment = QStringLiteral("right");
    QString templateName = QStringLiteral("کلاسیک");
    bool showInvoiceNumber = true;
    bool showInvoiceDate = true;
    bool showDueDate = true;
    bool showPhone = true;
    bool showDescription = true;
    bool showPaidAmount = true;
    bool showPayableInWords = true;
    bool showSignature = true;
    bool showStamp = true;
    bool showShopLogo = true;
    bool showShopDescription = true;
    QString pageSize = QStringLiteral("a4"); // a paper key; anything unknown prints on 80 mm
    bool showDiscountPercent = false;
    bool showDiscountAmount = false;
    bool showAfterDiscount = false;
    std::optional<std::int64_t> headerBackgroundColor;
    std::optional<std::int64_t> footerBackgroundColor;
    std::optional<std::int64_t> headerFontColor;
    std::optional<std::int64_t> bodyFontColor;
    std::optional<std::int64_t> tableHeaderFontColor;
    std::optional<std::int64_t> footerFontColor;
    bool showInvoiceDescription = true;
    bool mergeDuplicatePurchases = false;
    std::optional<std::int64_t> tableAlternateRowColor;
    bool showLedgerHeader = true;
    bool showLedgerCustomerInfo = true;
    bool showLedgerReportInfo = true;
    bool showHeaderImage = true;
    bool showBackgroundImage = true;
    bool operator==(const InvoicePrintModelFields &) const = default;
};

// How invoices look: one record under the key "settings" of "invoice_print_settings_db".
class InvoicePrintModel : public StoredRecord<InvoicePrintModelFields>
{
public:
    static inline const QString storageKey = QStringLiteral("settings");

    QString toString() const;
};

#include "box/box.h"
#include "models/record_adapter.h"

class InvoicePrintModelAdapter : public RecordAdapter<InvoicePrintModel, 102>
{
public:
    std::shared_ptr<InvoicePrintModel> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const InvoicePrintModel &m) override;
};

// The one stored record of "invoice_print_settings_db", kept under "settings".
namespace InvoicePrintSettings {

// The stored record, or the default record stored first when there is none.
std::shared_ptr<InvoicePrintModel> load(yurn::Box<InvoicePrintModel> &box);
// Puts the record under "settings", replacing the stored one.
void save(yurn::Box<InvoicePrintModel> &box, const std::shared_ptr<InvoicePrintModel> &model);
// Deletes the stored record, then stores and returns the default record.
std::shared_ptr<InvoicePrintModel> reset(yurn::Box<InvoicePrintModel> &box);

} // namespace InvoicePrintSettings
