#include "common/img/invoice_image_builder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <cmath>
#include <stdexcept>

#include "common/pdf/doc_table.h"
#include "common/pdf/font_service.h"
#include "common/pdf/invoice_figures.h"
#include "common/pdf/invoice_rules.h"
#include "common/pdf/pdf_api.h"
#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "constants/bidi_text.h"
#include "constants/currency_services.h"
#include "constants/extensions.h"
#include "constants/translators.h"
#include "constants/utils.h"
#include "services/address.h"

using namespace doc;

namespace {

enum class Look { classic, modern, minimal, retail, official };

Look lookOf(const QString &name)
{
    switch (InvoiceRules::templateOf(name)) {
    case InvoiceRules::Template::modern: return Look::modern;
    case InvoiceRules::Template::minimal: return Look::minimal;
    case InvoiceRules::Template::retail: return Look::retail;
    case InvoiceRules::Template::official: return Look::official;
    default: return Look::classic;
    }
}

QString fa(const QString &s) { return utils::toPersianDigits(s); }

QString typed(const QString &s) { return BidiText::isolateLines(s); }

// A cell of the lines table shows at most this many lines; a longer text ends in an ellipsis.
constexpr int kCellLines = 3;

// The header's frame: its inner margin, and the least room between the shop's texts and the date.
constexpr double kHeaderPadding = 10;
constexpr double kDateGap = 8;

std::optional<QImage> imageAt(const std::optional<QString> &path)
{
    if (!path || path->isEmpty() || !QFileInfo(*path).isFile()) return std::nullopt;
    QImageReader r(*path);
    r.setAutoTransform(true);
    QImage img = r.read();
    if (img.isNull()) return std::nullopt;
    return img;
}

QColor argb(std::int64_t v) { return InvoiceRules::argb(v, false); }

double channel(int c)
{
    const double s = c / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

} // namespace

InvoiceImageBuilder::InvoiceImageBuilder(Bill bill, InvoicePrintModel settings, ShopInfo shop)
    : bill_(std::move(bill)), s_(std::move(settings)), shop_(std::move(shop))
{
    width_ = pageWidth(s_.pageSize, s_.pageOrientation);
    margin_ = pageMargin(width_, s_.pageMargin);
    family_ = familyFor(s_.fontFamily);
    fallback_ = DocumentFonts::fallbackFamily();
    scale_ = std::clamp(s_.fontSize / 12.0, 0.5, 2.0);
}

int InvoiceImageBuilder::pageWidth(const QString &size, const QString &orientation)
{
    const bool land = orientation == QLatin1String("landscape");
    if (size == QLatin1String("pA4")) return land ? 1123 : 794;
    if (size == QLatin1String("pA5")) return land ? 794 : 559;
    if (size == QLatin1String("p72mm")) return 272;
    if (size == QLatin1String("p57mm")) return 215;
    return 302;
}

double InvoiceImageBuilder::pageMargin(int width, double mm)
{
    return width < 400 ? 16 : std::clamp(mm, 4.0, 40.0) * 3.78;
}

QString InvoiceImageBuilder::familyFor(const QString &fontFamily)
{
    const QString key = fontFamily.trimmed().toLower();
    static const QHash<QString, QString> files{
        {"sahel", "sahel"}, {"sahel-bold", "sahel"}, {"roya", "roya"}, {"royab", "roya"}, {"koodak", "koodak"},
        {"terafik", "terafik"}, {"terafikb", "terafik"}, {"elham", "elham"}, {"titr", "titr"}, {"lalezar", "lalezar"},
        {"mitra", "mitra"}};
    static const QStringList known{"mitra", "sahel", "sahel-bold", "koodak", "roya", "royab", "terafik", "terafikb",
                                   "elham", "titr", "lalezar", "arial", "arialbd", "vazir", "vazir-bold"};
    if (!key.isEmpty() && !known.contains(key)) {
        const std::optional<QString> path = FontService::getFontPath(fontFamily);
        if (path && !FontService::isAssetPath(*path) && QFileInfo(*path).isFile()) {
            const QString custom = DocumentFonts::loadFamily(fontFamily);
            if (!custom.isEmpty()) return custom;
        }
    }
    const QString file = files.value(key, QStringLiteral("vazir"));
    if (file == QLatin1String("vazir")) DocumentFonts::loadFamily(QStringLiteral("vazir-bold"));
    if (file == QLatin1String("sahel")) DocumentFonts::loadFamily(QStringLiteral("sahel-Bold"));
    if (file == QLatin1String("roya")) DocumentFonts::loadFamily(QStringLiteral("royab"));
    if (file == QLatin1String("terafik")) DocumentFonts::loadFamily(QStringLiteral("terafikb"));
    return DocumentFonts::loadFamily(file);
}

QColor InvoiceImageBuilder::resolveTextColor(std::int64_t fontColor, std::optional<std::int64_t> own,
                                             std::optional<std::int64_t> background)
{
    if (own) return argb(*own);
    if (static_cast<std::uint32_t>(fontColor) != 0xFF000000u) return argb(fontColor);
    const QColor bg = background ? argb(*background) : QColor(Qt::white);
    const double a = bg.alphaF();
    auto blend = [a](int c) { return int(std::lround(c * a + 255 * (1 - a))); };
    const double l = 0.2126 * channel(blend(bg.red())) + 0.7152 * channel(blend(bg.green())) + 0.0722 * channel(blend(bg.blue()));
    return l > 0.55 ? QColor(0, 0, 0, 0xDD) : QColor(Qt::white);
}

TextStyle InvoiceImageBuilder::style(double base, bool bold, const QColor &color) const
{
    TextStyle t;
    t.families = {family_, fallback_};
    t.size = base * scale_;
    t.weight = (bold || s_.fontBold) ? 700 : 400;
    t.color = color;
    return t;
}

BlockPtr InvoiceImageBuilder::divider() const
{
    switch (lookOf(s_.templateName)) {
    case Look::minimal:
    case Look::retail: return spacer(0, 8);
    case Look::official: return rule(1.2, argb(s_.tableBorderColor), 9);
    default: return rule(0.8, argb(s_.tableBorderColor), 9);
    }
}

BlockPtr InvoiceImageBuilder::infoRow(const QString &title, const QString &value, bool bold)
{
    const QColor c = resolveTextColor(s_.fontColor, s_.bodyFontColor, s_.tableRowColor);
    auto r = row({text(title, style(10, true, c)), spacer(4, 0), text(value, style(11, bold, c), {}, Qt::RightToLeft)}, {0, 0, 1});
    r->cross(CrossAlign::center);
    return r;
}

BlockPtr InvoiceImageBuilder::header()
{
    std::vector<BlockPtr> parts;
    if (auto img = imageAt(s_.headerImagePath)) {
        auto image = std::make_shared<Image>(*img, 0, 0, Fit::contain);
        image->maxHeight(90);
        auto holder = box(image);
        holder->expand().align(Qt::AlignHCenter | Qt::AlignTop).padding(QMarginsF(0, 0, 0, 8));
        parts.push_back(holder);
    }
    if (s_.showHeader) {
        const Look look = lookOf(s_.templateName);
        const QColor c = resolveTextColor(s_.fontColor, s_.headerFontColor, s_.headerBackgroundColor);
        std::vector<BlockPtr> items;
        if (s_.showShopLogo)
            if (auto img = imageAt(shop_.logoImage)) items.push_back(std::make_shared<Image>(*img, 40, 40, Fit::cover));
        items.push_back(spacer(12, 0));
        std::vector<BlockPtr> texts{text(typed(shop_.shopName), style(16, true, c))};
        if (!shop_.shopCode.isEmpty()) texts.push_back(text(typed(shop_.shopCode), style(9, false, c)));
        if (s_.showShopDescription) texts.push_back(text(typed(shop_.description), style(10, false, c), Qt::AlignHCenter));
        auto names = column(texts);
        names->cross(CrossAlign::start);
        const QDateTime now = Clock::now();
        const QString day = JalaliTools::formatDigits(now.date());
        const QString clock = fa(now.toString(QStringLiteral("HH:mm")));
        auto date = column({text(QStringLiteral("تاریخ:"), style(9, false, c), Qt::AlignHCenter),
                            text(day + QLatin1Char('\n') + clock, style(8, false, c), Qt::AlignHCenter)});
        date->cross(CrossAlign::center);
        // Beside the shop's texts while both stand there whole; otherwise the date takes a
        // line of its own under them, so that a long name or description never squeezes it.
        const double room = width_ - 2 * margin_ - 2 * kHeaderPadding;
        double beside = names->naturalWidth() + kDateGap + date->naturalWidth();
        for (const BlockPtr &item : items) beside += item->naturalWidth();
        BlockPtr whole;
        if (beside <= room) {
            items.push_back(names);
            auto r = row(items, std::vector<double>(items.size(), 0));
            r->cross(CrossAlign::center).expand(false);
            auto side = row({r, date});
            side->main(MainAlign::spaceBetween).cross(CrossAlign::center);
            whole = side;
        } else {
            items.push_back(names);
            std::vector<double> flex(items.size(), 0);
            flex.back() = 1;
            auto r = row(items, flex);
            r->cross(CrossAlign::center);
            auto under = column({r, spacer(0, 4),
                                 text(QStringLiteral("تاریخ: ") + day + QLatin1Char(' ') + clock, style(8, false, c), Qt::AlignHCenter)});
            under->cross(CrossAlign::stretch);
            whole = under;
        }
        auto frame = box(whole);
        frame->expand().padding(QMarginsF(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding));
        if (s_.headerBackgroundColor) frame->fill(argb(*s_.headerBackgroundColor));
        if (look != Look::minimal) frame->border(Border{argb(s_.tableBorderColor), s_.tableBorderWidth});
        frame->radius(look == Look::modern ? 10 : look == Look::retail ? 14 : 6);
        parts.push_back(frame);
    }
    return column(parts);
}

BlockPtr InvoiceImageBuilder::info()
{
    const User u = bill_.customer();
    std::vector<BlockPtr> rows;
    if (s_.showInvoiceNumber) rows.push_back(infoRow(QStringLiteral("شماره فاکتور:"), fa(QString::number(bill_.billNumber.value_or(0)))));
    QString type = bill_.type.value_or(QString()) == QLatin1String("cost") ? QStringLiteral("خرید") : QStringLiteral("فروش");
    if (bill_.isReturned.value_or(false)) type += QStringLiteral(" برگشتی");
    if (bill_.preBill.value_or(false)) type += QStringLiteral(" پیش\u200cفاکتور");
    rows.push_back(infoRow(QStringLiteral("نوع فاکتور:"), type));
    if (s_.showInvoiceDate) {
        const QDateTime d = DateTimes::toQDateTime(bill_.billDate).toLocalTime();
        rows.push_back(infoRow(QStringLiteral("تاریخ فاکتور:"), JalaliTools::formatDigits(d.date()) + QLatin1Char(' ') + fa(d.toString(QStringLiteral("HH:mm")))));
    }
    if (s_.showDueDate)
        rows.push_back(infoRow(QStringLiteral("تاریخ تسویه:"), bill_.dueDate ? JalaliTools::formatDigits(DateTimes::toQDateTime(*bill_.dueDate).toLocalTime().date())
                                                                            : QStringLiteral("مشخص نشده")));
    if (s_.showCustomerInfo) {
        rows.push_back(infoRow(QStringLiteral("طرف حساب:"), InvoiceRules::customerName(u)));
        if (s_.showPhone)
            rows.push_back(infoRow(QStringLiteral("شماره تماس:"), InvoiceRules::customerPhones(u)));
    }
    auto c = column(rows);
    c->spacing(4);
    return c;
}

BlockPtr InvoiceImageBuilder::linesTable()
{
    const Look look = lookOf(s_.templateName);
    // The bill's lines, merged as every paper merges them, and its charges, each with the
    // figures that add up to the totals.
    const InvoiceFigures figures(bill_, InvoiceFigures::Listing::merged, shop_.currencyCode);
    const QList<Purchase> &lines = figures.listed;
    auto amount = [&figures](double v) { return figures.amount(v); };
    struct Entry {
        const Purchase *line = nullptr;                   // a line of the bill, or
        const ExpenseItem *charge = nullptr;              // one of its charges
        InvoiceFigures::Line figure;                      // a charge's amount stands in its total
    };
    struct Col { QString head; std::function<QString(const Entry &, int)> cell; };
    std::vector<Col> cols{{QStringLiteral("#"), [](const Entry &, int n) { return fa(QString::number(n)); }},
                          {QStringLiteral("نام کالا"), [](const Entry &e, int) { return typed(e.line ? e.line->wareName : e.charge->title); }},
                          {QStringLiteral("تعداد"), [](const Entry &e, int) {
                               if (!e.line) return fa(QStringLiteral("1"));
                               return fa(NumFormatting::quantity(e.line->quantity) + QLatin1Char(' ') + translators::unitTranslate(nullptr, e.line->unit));
                           }}};
    if (s_.showDescription)
        cols.push_back({QStringLiteral("توضیحات"), [](const Entry &e, int) {
                            return typed(e.line ? e.line->description : e.charge->description.value_or(QString()));
                        }});
    // On a roll, as on its paper, the line's total stands without the unit price beside it:
    // two long figures side by side leave no room for either.
    const bool roll = width_ < 400;
    if (s_.showUnitPrice && !roll)
        cols.push_back({QStringLiteral("قیمت واحد"), [amount](const Entry &e, int) { return amount(e.figure.unitPrice); }});
    if (s_.showDiscountPercent)
        cols.push_back({QStringLiteral("درصد تخفیف"), [](const Entry &e, int) {
                            QString n = QString::number(e.line ? e.line->discount : 0, 'g', 15);
                            if (!n.contains(QLatin1Char('.'))) n += QStringLiteral(".0");
                            return fa(n + QLatin1Char('%'));
                        }});
    // A line's own discount stands beside it whenever there is one.
    if (s_.showDiscountAmount || figures.anyLineDiscount())
        cols.push_back({QStringLiteral("مبلغ تخفیف"), [amount](const Entry &e, int) { return amount(e.figure.discount); }});
    if (s_.showAfterDiscount)
        cols.push_back({QStringLiteral("بعد از تخفیف"), [amount](const Entry &e, int) { return amount(e.figure.afterDiscount); }});
    if (s_.showTotalPrice || figures.sum != figures.payable)
        cols.push_back({QStringLiteral("جمع"), [amount](const Entry &e, int) { return amount(e.figure.total); }});
    std::vector<Entry> entries;
    for (qsizetype i = 0; i < lines.size(); ++i)
        entries.push_back({&lines[i], nullptr, figures.lines[size_t(i)]});
    for (qsizetype i = 0; i < bill_.services.size(); ++i) {
        const double c = figures.charges[size_t(i)];
        entries.push_back({nullptr, &bill_.services[i], {c, c, 0, c}});
    }

    const std::int64_t headBg = s_.tableHeaderColor.value_or(look == Look::modern ? 0xFFE8EAF6 : look == Look::minimal ? 0x00000000
                                                             : look == Look::retail ? 0xFF009688 : look == Look::official ? 0xFFCFD8DC : 0xFFE0E0E0);
    const QColor headColor = resolveTextColor(s_.fontColor, s_.tableHeaderFontColor, headBg);
    const QColor bodyColor = resolveTextColor(s_.fontColor, s_.bodyFontColor, s_.tableRowColor);
    std::optional<std::int64_t> tint = s_.tableAlternateRowColor;
    if (!tint && look != Look::minimal) tint = look == Look::modern ? 0xFFE8EAF6 : 0xFFFAFAFA;

    std::vector<TableRow> rows;
    TableRow head;
    for (auto &c : cols) {
        auto b = box(text(c.head, style(10, true, headColor), Qt::AlignHCenter));
        b->expand().align(Qt::AlignCenter);
        head.cells.push_back(b);
    }
    std::reverse(head.cells.begin(), head.cells.end());
    head.fill.color = argb(headBg);
    rows.push_back(head);
    int n = 0;
    for (const Entry &e : entries) {
        TableRow r;
        ++n;
        for (auto &c : cols)
            r.cells.push_back(text(c.cell(e, n), style(10, false, bodyColor), Qt::AlignRight, Qt::RightToLeft, kCellLines));
        std::reverse(r.cells.begin(), r.cells.end());
        if (s_.tableRowColor) r.fill.color = argb(*s_.tableRowColor);
        else if (look != Look::minimal && n % 2 == 1 && tint) r.fill.color = argb(*tint);
        rows.push_back(r);
    }
    std::vector<ColumnWidth> widths;
    for (size_t i = 0; i < cols.size(); ++i)
        widths.push_back(roll ? ColumnWidth::contentWidth()
                         : i == 0 ? ColumnWidth::fixedWidth(30) : i == 2 ? ColumnWidth::fixedWidth(50) : ColumnWidth::flexWidth(1));
    std::reverse(widths.begin(), widths.end());
    auto t = table(widths, rows, 1);
    t->alignments(std::vector<Qt::Alignment>(cols.size(), Qt::AlignRight | Qt::AlignVCenter)).cellPadding(QMarginsF(4, 4, 4, 4));
    const QColor bc = argb(s_.tableBorderColor);
    TableBorders b;
    if (look == Look::classic) b = TableBorders::inner(Border{bc, 0.6});
    else if (look == Look::modern) b = TableBorders::inner(Border{bc, 0.8});
    else if (look == Look::official) b = TableBorders::all(Border{QColor(0x37, 0x47, 0x4F), s_.tableBorderWidth});
    else if (look == Look::retail) { b.outer = Border{bc, 1}; b.frameRadius = 12; }
    t->borders(b);
    return t;
}

BlockPtr InvoiceImageBuilder::totals()
{
    const Look look = lookOf(s_.templateName);
    const QColor c = resolveTextColor(s_.fontColor, s_.footerFontColor, s_.footerBackgroundColor);
    const QString cur = CurrencyServices::getCurrency(shop_.currencyCode);
    const InvoiceFigures f(bill_, InvoiceFigures::Listing::merged, shop_.currencyCode);
    auto amount = [&](double v) { return f.amount(v) + QLatin1Char(' ') + cur; };
    auto line = [&](const QString &l, double v) {
        auto r = row({text(l, style(10, false, c)), text(amount(v), style(10, false, c), Qt::AlignLeft)}, {0, 1});
        return BlockPtr(r);
    };
    std::vector<BlockPtr> parts;
    // As a reader adds them: the sum of the table, less what was paid and the discount, plus
    // the tax and the rounding, is the payable. A switch leaves out its row only while it is zero.
    if (s_.showTotalPrice || f.sum != f.payable) parts.push_back(line(QStringLiteral("جمع خرید:"), f.sum));
    if (s_.showPaidAmount || f.paid != 0) parts.push_back(line(QStringLiteral("پرداخت شده:"), f.paid));
    if (s_.showDiscount || f.discount != 0) parts.push_back(line(QStringLiteral("تخفیف:"), f.discount));
    if (s_.showTax || f.tax != 0) parts.push_back(line(QStringLiteral("مالیات:"), f.tax));
    if (f.rounding != 0) parts.push_back(line(QStringLiteral("گرد کردن:"), f.rounding));
    parts.push_back(divider());
    if (s_.showTotalPrice) {
        auto r = row({text(QStringLiteral("قابل پرداخت:"), style(11, false, c)), text(amount(f.balance), style(12, true, c), Qt::AlignLeft)}, {0, 1});
        r->cross(CrossAlign::center);
        auto b = box(r);
        b->expand().padding(QMarginsF(8, 6, 8, 6)).radius(look == Look::modern ? 8 : look == Look::retail ? 12 : 4);
        if (s_.footerBackgroundColor) b->fill(argb(*s_.footerBackgroundColor)).border(Border{argb(s_.tableBorderColor), s_.tableBorderWidth});
        parts.push_back(b);
    }
    if (s_.showPayableInWords)
        parts.push_back(text(QStringLiteral("به حروف: ") + f.payableInWords(cur), style(10, false, c)));
    if (s_.showSignature || s_.showStamp) {
        std::vector<BlockPtr> marks;
        if (s_.showStamp) if (auto i = imageAt(shop_.stampImage)) marks.push_back(std::make_shared<Image>(*i, 90, 90, Fit::contain));
        if (s_.showSignature) if (auto i = imageAt(shop_.signatureImage)) marks.push_back(std::make_shared<Image>(*i, 90, 90, Fit::contain));
        auto r = row(marks);
        r->main(MainAlign::spaceEvenly);
        parts.push_back(spacer(0, 8));
        parts.push_back(r);
    }
    auto col = column(parts);
    col->spacing(3);
    return col;
}

BlockPtr InvoiceImageBuilder::footer()
{
    const QColor c = resolveTextColor(s_.fontColor, s_.footerFontColor, s_.footerBackgroundColor);
    auto col = column({divider(), text(QStringLiteral("آدرس فروشگاه: ") + typed(shop_.address), style(9, false, c), Qt::AlignHCenter),
                       text(QStringLiteral("شماره تماس: ") + utils::showPhones({shop_.phoneNumber, shop_.phoneNumber2}),
                            style(9, false, c), Qt::AlignHCenter)});
    col->cross(CrossAlign::center);
    return col;
}

BlockPtr InvoiceImageBuilder::buildContent()
{
    std::vector<BlockPtr> parts;
    if (s_.showHeader || imageAt(s_.headerImagePath)) parts.push_back(header());
    if (s_.showCustomerInfo || s_.showInvoiceNumber || s_.showInvoiceDate || s_.showDueDate) {
        parts.push_back(spacer(0, 8));
        parts.push_back(info());
    }
    parts.push_back(spacer(0, 12));
    // The lines' table takes a smaller type where its widest words, figures and titles
    // would not otherwise stand whole side by side on a narrow paper.
    const double room = width_ - 2 * margin_;
    const double kept = scale_;
    BlockPtr lines = linesTable();
    while (lines->unbreakableWidth() > room && scale_ > 0.5 * kept) {
        scale_ = std::max(0.5 * kept, scale_ * room / lines->unbreakableWidth() * 0.99);
        lines = linesTable();
    }
    scale_ = kept;
    parts.push_back(lines);
    parts.push_back(divider());
    parts.push_back(totals());
    if (s_.showFooter) {
        parts.push_back(spacer(0, 16));
        parts.push_back(footer());
    }
    return column(parts);
}

QImage InvoiceImageBuilder::render()
{
    PageTheme theme;
    theme.size = QSizeF(width_, 0);
    theme.margins = QMarginsF(margin_, margin_, margin_, margin_);
    if (auto bg = imageAt(s_.backgroundImagePath)) {
        QImage picture = *bg;
        theme.background = [picture](int, int) { return BlockPtr(std::make_shared<Image>(picture, 0, 0, Fit::cover)); };
    }
    std::vector<BlockPtr> body;
    if (auto wm = imageAt(s_.watermarkImagePath)) {
        // Under the content: the watermark goes into the background layer.
        QImage picture = *wm;
        const double opacity = std::clamp(s_.watermarkOpacity, 0.0, 1.0);
        auto previous = theme.background;
        const double w = width_ * 0.45;
        theme.background = [picture, opacity, previous, w](int page, int count) {
            auto image = std::make_shared<Image>(picture, w, w, Fit::contain);
            image->opacity(opacity);
            auto centre = box(image);
            centre->expand().align(Qt::AlignCenter);
            if (!previous) return BlockPtr(centre);
            return BlockPtr(std::make_shared<Stack>(std::vector<BlockPtr>{previous(page, count), centre}));
        };
    }
    body.push_back(buildContent());
    Document d;
    d.flows.push_back(Flow::onePage(theme, body));
    QList<QImage> images = d.toImages(1.0, Qt::white);
    return images.isEmpty() ? QImage() : images.front();
}

QString InvoiceImageBuilder::writeImage(const QImage &image, qint64 ms)
{
    if (image.isNull()) throw std::runtime_error("No invoice image to write.");
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!image.save(&buf, "PNG")) throw std::runtime_error("The invoice image could not be encoded.");
    const std::optional<QString> docs = Address::documentsDirectory();
    if (!docs) throw std::runtime_error("The documents folder is not available.");
    const QString path = *docs + QStringLiteral("/invoice_") + QString::number(ms) + QStringLiteral(".png");
    PdfApi::writeFile(path, png);
    return path;
}
