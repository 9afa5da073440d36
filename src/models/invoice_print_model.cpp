/*
 * Turns the invoice appearance settings into numbered binary fields and back, and keeps them as a
 * single record in a box. The adapter's write and read are two halves of one layout: a member must
 * have the same index in both. The InvoicePrintSettings functions share nothing but the box passed
 * in and one fixed key, so what save or reset puts there is what load asks for next. The text form
 * covers a small part of the settings.
 */
#include "models/invoice_print_model.h"

namespace {

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// A number as the JSON forms show it: a whole number keeps a fraction (12.0).
QString numberText(double d)
{
    // 17 significant digits are enough for a double to be read back as the same value. The price
    // is longer text for some numbers: 12.5 gives "12.5", but 0.1 gives "0.10000000000000001".
    QString text = QString::number(d, 'g', 17);
    // Only a bare run of digits gets the suffix, so 12 becomes "12.0". A text with an exponent,
    // such as "1e+20", is left alone, and the test for n keeps "nan" and "inf" from getting a
    // fraction.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

// Shows five of the settings, so two records with the same text can still differ elsewhere; the
// fields' operator== compares them all.
QString InvoicePrintModel::toString() const
{
    return QStringLiteral("InvoicePrintModel(showHeader: ") + boolText(showHeader)
           + QStringLiteral(", showFooter: ") + boolText(showFooter)
           + QStringLiteral(", fontFamily: ") + fontFamily + QStringLiteral(", fontSize: ")
           + numberText(fontSize) + QStringLiteral(", pageOrientation: ") + pageOrientation
           + QLatin1Char(')');
}

using FieldValues::of;

void InvoicePrintModelAdapter::write(yurn::BinaryWriter &writer, const InvoicePrintModel &x)
{
    // 52 is the number of field calls below, with indexes 0 to 51. A new setting takes the next
    // free index, raises this count and needs its line in read. Giving an old index a new meaning
    // would make records already stored load into the wrong member.
    FieldWriter w(writer, 52);
    w.field(0, of(x.showHeader));
    w.field(1, of(x.showFooter));
    w.field(2, of(x.showCustomerInfo));
    w.field(3, of(x.showUnitPrice));
    w.field(4, of(x.showTotalPrice));
    w.field(5, of(x.showDiscount));
    w.field(6, of(x.showTax));
    w.field(7, of(x.fontFamily));
    w.field(8, of(x.fontSize));
    w.field(9, of(x.fontBold));
    w.field(10, of(x.fontColor));
    w.field(11, of(x.headerImagePath));
    w.field(12, of(x.backgroundImagePath));
    w.field(13, of(x.watermarkImagePath));
    w.field(14, of(x.watermarkOpacity));
    w.field(15, of(x.tableBorderColor));
    w.field(16, of(x.tableBorderWidth));
    w.field(17, of(x.tableHeaderColor));
    w.field(18, of(x.tableRowColor));
    w.field(19, of(x.pageOrientation));
    w.field(20, of(x.pageMargin));
    w.field(21, of(x.textAlignment));
    w.field(22, of(x.templateName));
    w.field(23, of(x.showInvoiceNumber));
    w.field(24, of(x.showInvoiceDate));
    w.field(25, of(x.showDueDate));
    w.field(26, of(x.showPhone));
    w.field(27, of(x.showDescription));
    w.field(28, of(x.showPaidAmount));
    w.field(29, of(x.showPayableInWords));
    w.field(30, of(x.showSignature));
    w.field(31, of(x.showStamp));
    w.field(32, of(x.showShopLogo));
    w.field(33, of(x.showShopDescription));
    w.field(34, of(x.pageSize));
    w.field(35, of(x.showDiscountPercent));
    w.field(36, of(x.showDiscountAmount));
    w.field(37, of(x.showAfterDiscount));
    w.field(38, of(x.headerBackgroundColor));
    w.field(39, of(x.footerBackgroundColor));
    w.field(40, of(x.headerFontColor));
    w.field(41, of(x.bodyFontColor));
    w.field(42, of(x.tableHeaderFontColor));
    w.field(43, of(x.footerFontColor));
    w.field(44, of(x.showInvoiceDescription));
    w.field(45, of(x.mergeDuplicatePurchases));
    w.field(46, of(x.tableAlternateRowColor));
    w.field(47, of(x.showLedgerHeader));
    w.field(48, of(x.showLedgerCustomerInfo));
    w.field(49, of(x.showLedgerReportInfo));
    w.field(50, of(x.showHeaderImage));
    w.field(51, of(x.showBackgroundImage));
}

std::shared_ptr<InvoicePrintModel> InvoicePrintModelAdapter::read(yurn::BinaryReader &reader)
{
    // Members are picked by index, so these lines need not follow the order of writing. The opt
    // readers go with the members declared std::optional, which can come back without a value; the
    // others go with plain members.
    const FieldReader r(reader);
    auto x = std::make_shared<InvoicePrintModel>();
    x->showHeader = r.flag(0);
    x->showFooter = r.flag(1);
    x->showCustomerInfo = r.flag(2);
    x->showUnitPrice = r.flag(3);
    x->showTotalPrice = r.flag(4);
    x->showDiscount = r.flag(5);
    x->showTax = r.flag(6);
    x->fontFamily = r.text(7);
    x->fontSize = r.number(8);
    x->fontBold = r.flag(9);
    // Needs the 64-bit integer: the default 0xFF000000 is 4278190080, more than a signed 32-bit
    // number can hold.
    x->fontColor = r.integer(10);
    x->headerImagePath = r.optText(11);
    x->backgroundImagePath = r.optText(12);
    x->watermarkImagePath = r.optText(13);
    x->watermarkOpacity = r.number(14);
    x->tableBorderColor = r.integer(15);
    x->tableBorderWidth = r.number(16);
    x->tableHeaderColor = r.optInteger(17);
    x->tableRowColor = r.optInteger(18);
    x->pageOrientation = r.text(19);
    x->pageMargin = r.number(20);
    x->textAlignment = r.text(21);
    x->templateName = r.text(22);
    x->showInvoiceNumber = r.flag(23);
    x->showInvoiceDate = r.flag(24);
    x->showDueDate = r.flag(25);
    x->showPhone = r.flag(26);
    x->showDescription = r.flag(27);
    x->showPaidAmount = r.flag(28);
    x->showPayableInWords = r.flag(29);
    x->showSignature = r.flag(30);
    x->showStamp = r.flag(31);
    x->showShopLogo = r.flag(32);
    x->showShopDescription = r.flag(33);
    x->pageSize = r.text(34);
    x->showDiscountPercent = r.flag(35);
    x->showDiscountAmount = r.flag(36);
    x->showAfterDiscount = r.flag(37);
    x->headerBackgroundColor = r.optInteger(38);
    x->footerBackgroundColor = r.optInteger(39);
    x->headerFontColor = r.optInteger(40);
    x->bodyFontColor = r.optInteger(41);
    x->tableHeaderFontColor = r.optInteger(42);
    x->footerFontColor = r.optInteger(43);
    x->showInvoiceDescription = r.flag(44);
    x->mergeDuplicatePurchases = r.flag(45);
    x->tableAlternateRowColor = r.optInteger(46);
    x->showLedgerHeader = r.flag(47);
    x->showLedgerCustomerInfo = r.flag(48);
    x->showLedgerReportInfo = r.flag(49);
    x->showHeaderImage = r.flag(50);
    x->showBackgroundImage = r.flag(51);
    return x;
}

namespace InvoicePrintSettings {

std::shared_ptr<InvoicePrintModel> load(yurn::Box<InvoicePrintModel> &box)
{
    const yurn::Key key(InvoicePrintModel::storageKey.toStdString());
    // A null pointer from the box means that nothing is stored under the key yet.
    if (std::shared_ptr<InvoicePrintModel> stored = box.get(key))
        return stored;
    auto fresh = std::make_shared<InvoicePrintModel>();
    // The default is stored as well as returned, so the next load finds a record. Box and caller
    // are given the same shared_ptr, not two separate copies.
    box.put(key, fresh);
    return fresh;
}

// Puts the record as a whole and merges nothing, so a caller who wants to change one setting
// starts from the record that load returned.
void save(yurn::Box<InvoicePrintModel> &box, const std::shared_ptr<InvoicePrintModel> &model)
{
    box.put(yurn::Key(InvoicePrintModel::storageKey.toStdString()), model);
}

std::shared_ptr<InvoicePrintModel> reset(yurn::Box<InvoicePrintModel> &box)
{
    // The delete has to come before the put: both use the same key, and the other order would
    // remove the new default.
    box.deleteKey(yurn::Key(InvoicePrintModel::storageKey.toStdString()));
    // A new object is made and the old one is not touched, so a shared_ptr from an earlier load
    // still shows the old settings after a reset.
    auto fresh = std::make_shared<InvoicePrintModel>();
    box.put(yurn::Key(InvoicePrintModel::storageKey.toStdString()), fresh);
    return fresh;
}

} // namespace InvoicePrintSettings
