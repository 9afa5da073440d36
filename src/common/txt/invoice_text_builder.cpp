#include "common/txt/invoice_text_builder.h"

#include "common/pdf/invoice_figures.h"
#include "common/pdf/invoice_rules.h"
#include "common/time/jalali_tools.h"
#include "constants/bidi_text.h"
#include "constants/currency_services.h"
#include "constants/translators.h"
#include "constants/extensions.h"
#include "constants/utils.h"

namespace {

// The marks that open the lines (★ ⚑ ☺ ☎ № ▦ ◷ ¤ ✂ ⊕ ✔ ◆) are all in the font the program
// ships and the receipt's page falls back to (DejaVu Sans): no machine draws them as empty boxes, and
// the text copied out carries the same marks. None of them looks like a figure: the marks
// before the shop's name and its address stand where a digit could (a house "⌂" reads as "۵").
const QString shopMark = QStringLiteral("★");
const QString addressMark = QStringLiteral("⚑");

QString fa(const QString &s) { return utils::toPersianDigits(s); }

// What a user typed, as an isolated run among the receipt's own words and figures.
QString typed(const QString &s) { return BidiText::isolate(s); }

QString dateWithTime(const QDateTime &dt)
{
    return JalaliTools::formatDigits(dt.date()) + QLatin1Char(' ') + fa(dt.time().toString(QStringLiteral("HH:mm")));
}

} // namespace

QString InvoiceTextBuilder::title(const Bill &bill)
{
    return bill.type.value_or(QString()) == QLatin1String("cost") ? QStringLiteral("فاکتور خرید") : QStringLiteral("فاکتور فروش");
}

QString InvoiceTextBuilder::plainNumber(double value) { return NumFormatting::quantity(value); }

QString InvoiceTextBuilder::generate(const Bill &bill, const InvoiceTextShop &shop, const InvoiceTextOptions &o,
                                     const QDateTime &now)
{
    const QString doubleRule(27, QChar(0x2550));
    const QString singleRule(27, QChar(0x2500));
    const QString cur = CurrencyServices::getCurrency(shop.currencyCode);
    // The lines merged as every paper merges them, so that each prints the same figures.
    const InvoiceFigures figures(bill, InvoiceFigures::Listing::merged, shop.currencyCode);
    const QList<Purchase> &purchases = figures.listed;
    auto amount = [&](double v) { return figures.amount(v) + QLatin1Char(' ') + cur; };
    auto pad = [](const QString &word, int side) { return QString(side, QLatin1Char(' ')) + word + QString(side, QLatin1Char(' ')); };
    QStringList lines;
    lines << doubleRule << pad(title(bill), 8) << doubleRule << QString();
    if (o.withShopInfo && !o.finalAmountOnly) {
        lines << shopMark + QLatin1Char(' ') + typed(shop.shopName);
        if (!shop.shopCode.isEmpty()) lines << QStringLiteral("کد: ") + typed(shop.shopCode);
        if (!shop.description.isEmpty()) lines << typed(shop.description);
        lines << QString();
    }
    if (o.withCustomerInfo && !o.finalAmountOnly) {
        const User u = bill.customer();
        lines << QStringLiteral("☺ مشتری: ") + InvoiceRules::customerName(u);
        if (const QString phone = InvoiceRules::shownPhone(u); !phone.isEmpty())
            lines << QStringLiteral("☎ تماس: ") + utils::showPhones({phone});
        lines << fa(QStringLiteral("№ شماره فاکتور: ") + QString::number(bill.billNumber.value_or(0)));
        lines << QStringLiteral("▦ تاریخ: ") + dateWithTime(DateTimes::toQDateTime(bill.billDate).toLocalTime());
        if (bill.dueDate)
            lines << QStringLiteral("◷ سررسید: ") + JalaliTools::formatDigits(DateTimes::toQDateTime(*bill.dueDate).toLocalTime().date());
        lines << QString();
    }
    if (o.withItems && !o.finalAmountOnly) {
        lines << singleRule << pad(QStringLiteral("اقلام"), 11) << singleRule;
        // Each line's total is its price times its quantity; its own discount stands under it,
        // and the charges follow the lines, so that the totals add up from what is listed.
        int n = 0;
        for (qsizetype i = 0; i < purchases.size(); ++i) {
            const Purchase &p = purchases[i];
            const InvoiceFigures::Line &f = figures.lines[size_t(i)];
            lines << QString();
            lines << fa(QString::number(++n)) + QStringLiteral(". ") + typed(p.wareName);
            if (o.withQuantity)
                lines << QStringLiteral("   تعداد: ") + plainNumber(p.quantity)
                             + (p.unit.isEmpty() ? QString() : QLatin1Char(' ') + translators::unitTranslate(nullptr, p.unit));
            if (o.withUnitPrice) lines << QStringLiteral("   قیمت واحد: ") + amount(f.unitPrice);
            if (o.withLineTotal) lines << QStringLiteral("   جمع: ") + amount(f.total);
            if (o.withLineTotal && f.discount != 0) lines << QStringLiteral("   تخفیف: ") + amount(f.discount);
        }
        for (qsizetype i = 0; i < bill.services.size(); ++i) {
            lines << QString();
            lines << fa(QString::number(++n)) + QStringLiteral(". ") + typed(bill.services[i].title);
            if (o.withLineTotal) lines << QStringLiteral("   جمع: ") + amount(figures.charges[size_t(i)]);
        }
        lines << QString();
    }
    lines << doubleRule;
    if (o.withPaymentInfo && !o.finalAmountOnly) {
        // As a reader adds them: the sum, less the discount, plus the tax, less what was paid.
        lines << QStringLiteral("¤ جمع خرید: ") + amount(figures.sum);
        if (figures.discount != 0) lines << QStringLiteral("✂ تخفیف: ") + amount(figures.discount);
        if (figures.tax != 0) lines << QStringLiteral("⊕ مالیات: ") + amount(figures.tax);
        if (figures.paid != 0) lines << QStringLiteral("✔ پرداخت شده: ") + amount(figures.paid);
        if (figures.rounding != 0) lines << QStringLiteral("± گرد کردن: ") + amount(figures.rounding);
        lines << singleRule;
    }
    lines << QStringLiteral("◆ قابل پرداخت: ") + amount(figures.balance);
    lines << QStringLiteral("به حروف: ") + figures.payableInWords(cur);
    lines << doubleRule;
    if (o.withAddress && !o.finalAmountOnly && !shop.address.isEmpty()) {
        lines << QString() << addressMark + QStringLiteral(" آدرس: ") + typed(shop.address);
        if (!shop.phoneNumber.isEmpty()) lines << QStringLiteral("☎ ") + utils::showPhones({shop.phoneNumber});
    }
    lines << QString();
    lines << QStringLiteral("تاریخ صدور: ") + dateWithTime(now);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
