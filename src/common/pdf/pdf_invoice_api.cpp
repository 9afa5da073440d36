#include "common/pdf/pdf_invoice_api.h"

#include <QFileInfo>
#include <QImageReader>
#include <stdexcept>

#include "common/pdf/font_service.h"
#include "common/pdf/invoice_figures.h"
#include "common/pdf/persian_words.h"
#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "constants/bidi_text.h"
#include "constants/currency_services.h"
#include "constants/extensions.h"
#include "constants/translators.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/yurn_boxes.h"

using namespace doc;
using namespace InvoiceRules;

namespace {

const QColor black(Qt::black);
// A cell of the lines table shows at most this many lines (a longer text ends in an
// ellipsis); the invoice's description at most kDescriptionLines.
constexpr int kCellLines = 3;
constexpr int kDescriptionLines = 12; // 300 letters stand whole on a 57 mm roll

QString fa(const QString &s) { return utils::toPersianDigits(s); }

QString typed(const QString &s) { return BidiText::isolateLines(s); }

QString jalaliDate(const DateTime &value, bool withTime)
{
    const QDateTime dt = DateTimes::toQDateTime(value).toLocalTime();
    QString s = JalaliTools::formatDigits(dt.date());
    if (withTime)
        s += QLatin1Char(' ') + fa(dt.time().toString(QStringLiteral("HH:mm")));
    return s;
}

QString quantityText(const Purchase &p)
{
    // As stored, to its decimals: the quantity times the unit price is the line's total.
    return fa(NumFormatting::quantity(p.quantity) + QLatin1Char(' ') + translators::unitTranslate(nullptr, p.unit));
}

// A picture from a file, or none when the path is unset, missing or unreadable.
std::optional<QImage> imageAt(const std::optional<QString> &path)
{
    if (!path || path->isEmpty() || !QFileInfo(*path).isFile())
        return std::nullopt;
    QImageReader reader(*path);
    reader.setAutoTransform(true);
    QImage img = reader.read();
    if (img.isNull())
        return std::nullopt;
    return img;
}

Fill fillOf(std::optional<std::int64_t> colour)
{
    Fill f;
    if (colour) f.color = InvoiceRules::argb(*colour, true);
    return f;
}

template <class T>
std::vector<T> reversed(std::vector<T> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

} // namespace

// ---- shop -------------------------------------------------------------------------------

ShopInfo ShopInfo::fromProvider(const UserProvider &u)
{
    ShopInfo s;
    s.shopName = u.shopName;
    s.shopCode = u.shopCode;
    s.description = u.description;
    s.logoImage = u.logoImage;
    s.signatureImage = u.signatureImage;
    s.stampImage = u.stampImage;
    s.address = u.address;
    s.phoneNumber = u.phoneNumber;
    s.phoneNumber2 = u.phoneNumber2;
    s.currencyCode = u.currency();
    return s;
}

ShopInfo ShopInfo::current()
{
    try {
        return fromProvider(AppProviders::user());
    } catch (...) {
        UserProvider defaults;
        return fromProvider(defaults);
    }
}

// ---- construction -----------------------------------------------------------------------

PdfInvoiceApi::PdfInvoiceApi(const Bill &bill, ShopInfo shop) : bill_(bill), shop_(std::move(shop)) {}

PdfInvoiceApi::PdfInvoiceApi(const Order &order, ShopInfo shop) : bill_(order.toBill()), shop_(std::move(shop)) {}

void PdfInvoiceApi::loadPrintSettings()
{
    if (loader_) {
        settings_ = loader_();
        return;
    }
    yurn::Box<InvoicePrintModel> box = YurnBoxes::getInvoicePrintSettings();
    settings_ = *InvoicePrintSettings::load(box);
}

void PdfInvoiceApi::detach()
{
    loadPrintSettings();
    const InvoicePrintModel stored = settings_;
    loader_ = [stored] { return stored; };
    prepareFonts();
    // The kitchen ticket draws with the default settings and their fonts.
    settings_ = InvoicePrintModel();
    prepareFonts();
    settings_ = stored;
}

QString PdfInvoiceApi::currency() const { return CurrencyServices::getCurrency(shop_.currencyCode); }

QString PdfInvoiceApi::payableWords(double payable) { return PersianWords::fromAmount(payable); }

void PdfInvoiceApi::prepareFonts()
{
    regularFamily_ = DocumentFonts::loadFamily(regularFontName(settings_.fontFamily));
    const QString boldName = boldFontName(settings_.fontFamily);
    distinctBold_ = boldName != regularFontName(settings_.fontFamily);
    boldFamily_ = distinctBold_ ? DocumentFonts::loadFamily(boldName) : regularFamily_;
    DocumentFonts::loadFamily(QStringLiteral("ariali"));
    DocumentFonts::loadFamily(QStringLiteral("arialbi"));
    fallbackFamily_ = DocumentFonts::fallbackFamily();
    if (regularFamily_.isEmpty())
        throw std::runtime_error("The invoice font cannot be loaded.");
}

TextStyle PdfInvoiceApi::fixedStyle(double size, bool bold, const QColor &color) const
{
    TextStyle t;
    t.families = {bold ? boldFamily_ : regularFamily_, fallbackFamily_};
    t.size = size;
    t.weight = bold && distinctBold_ ? 700 : 400;
    t.color = color;
    return t;
}

TextStyle PdfInvoiceApi::style(double base, double scale, bool bold, const QColor &color) const
{
    return fixedStyle(scaledFontSize(base, scale, settings_.fontSize), bold, color);
}

// ---- template parts ---------------------------------------------------------------------

BlockPtr PdfInvoiceApi::separator() const
{
    const Template t = templateOf(settings_.templateName);
    if (t == Template::minimal || t == Template::retail)
        return spacer(0, 3 * mm);
    return rule(1, borderColor(settings_), 2 * mm);
}

BlockPtr PdfInvoiceApi::doubleRule() const
{
    const QColor grey(189, 189, 189);
    return column({spacer(0, 2 * mm), rule(1, grey, 1), spacer(0, 0.5 * mm), rule(1, grey, 1)});
}

PageTheme PdfInvoiceApi::pageTheme(Paper paper) const
{
    PageTheme theme;
    double w = paperWidth(paper), h = paperHeight(paper);
    if (w >= 100 * mm) {
        const double m = settings_.pageMargin * mm;
        theme.margins = QMarginsF(m, m, m, m);
    } else {
        theme.margins = QMarginsF(5, 0, 5, 0);
    }
    if (!isRoll(paper) && settings_.pageOrientation == QLatin1String("landscape"))
        std::swap(w, h);
    theme.size = QSizeF(w, h);
    if (settings_.showBackgroundImage) {
        if (auto img = imageAt(settings_.backgroundImagePath)) {
            QImage picture = *img;
            theme.background = [picture](int, int) {
                return BlockPtr(std::make_shared<Image>(picture, 0, 0, Fit::cover));
            };
        }
    }
    if (auto img = imageAt(settings_.watermarkImagePath)) {
        QImage picture = *img;
        const double opacity = std::clamp(settings_.watermarkOpacity, 0.0, 1.0);
        theme.foreground = [picture, opacity](int, int) {
            auto image = std::make_shared<Image>(picture, 150, 150, Fit::contain);
            image->opacity(opacity);
            auto b = box(image);
            b->expand().align(Qt::AlignCenter);
            return BlockPtr(b);
        };
    }
    return theme;
}

// ---- label and value rows ---------------------------------------------------------------

BlockPtr PdfInvoiceApi::buildText(const QString &label, const QString &value, double scale, std::optional<QColor> color,
                                  bool unite, std::optional<TextStyle> titleStyle, std::optional<TextStyle> valueStyle,
                                  Qt::Alignment valueAlign)
{
    const QColor c = color.value_or(bodyFontColor(settings_));
    const TextStyle labelStyle = titleStyle.value_or(style(11, scale, settings_.fontBold, c));
    const TextStyle valStyle = valueStyle.value_or(unite ? labelStyle : style(12, scale, settings_.fontBold, c));
    auto l = text(fa(label), labelStyle, {}, Qt::RightToLeft, 3);
    auto v = text(fa(value), valStyle, valueAlign, Qt::RightToLeft, 3);
    auto r = row({l, spacer(5, 0), v}, {0, 0, 1});
    r->cross(CrossAlign::center);
    return r;
}

// ---- title ------------------------------------------------------------------------------

BlockPtr PdfInvoiceApi::buildTitle()
{
    const Template t = templateOf(settings_.templateName);
    std::vector<BlockPtr> parts;
    if (settings_.showHeaderImage) {
        if (auto img = imageAt(settings_.headerImagePath)) {
            auto image = std::make_shared<Image>(*img, 0, 0, Fit::contain);
            image->maxHeight(70);
            auto holder = box(image);
            holder->expand().align(Qt::AlignHCenter | Qt::AlignTop).padding(QMarginsF(0, 0, 0, 6));
            parts.push_back(holder);
        }
    }
    const QColor hc = headerFontColor(settings_);
    BlockPtr content;
    if (settings_.showHeader) {
        std::vector<BlockPtr> items;
        if (settings_.showShopLogo) {
            BlockPtr logo;
            if (auto img = imageAt(shop_.logoImage))
                logo = std::make_shared<Image>(*img, 40, 40, Fit::fill);
            auto frame = box(logo);
            frame->fixedSize(40, 40).margin(QMarginsF(10, 0, 10, 0));
            items.push_back(frame);
        }
        // On A5 the shop's name takes a smaller type, so that a long one takes fewer lines.
        std::vector<BlockPtr> texts{text(QStringLiteral(" ") + typed(shop_.shopName), style(compactPage_ ? 12 : 15, 1, settings_.fontBold, hc),
                                         Qt::AlignHCenter)};
        if (!shop_.shopCode.isEmpty())
            texts.push_back(text(QStringLiteral(" ") + typed(shop_.shopCode), style(10, 1, settings_.fontBold, hc), Qt::AlignHCenter));
        // An empty description takes no line.
        if (settings_.showShopDescription && !shop_.description.trimmed().isEmpty())
            texts.push_back(text(typed(shop_.description), style(9, 1, settings_.fontBold, hc), Qt::AlignHCenter, Qt::RightToLeft, 4));
        auto textCol = column(texts);
        textCol->cross(CrossAlign::center);
        items.push_back(textCol);
        auto date = column({text(QStringLiteral("تاریخ:"), style(7, 1, false, hc), Qt::AlignHCenter),
                            text(JalaliTools::formatDigits(Clock::now().date()), style(8, 1, false, hc), Qt::AlignHCenter)});
        date->cross(CrossAlign::center);
        items.push_back(spacer(8, 0));
        items.push_back(date);
        // The logo and the date keep their width; the shop's texts wrap in what is left
        // between them, so that a long name or description never squeezes the date.
        std::vector<double> flex(items.size(), 0);
        flex[items.size() - 3] = 1;
        auto r = row(items, flex);
        r->main(MainAlign::spaceBetween).cross(CrossAlign::center);
        content = r;
    }
    auto frame = box(content);
    frame->expand().padding(QMarginsF(10, 5, 10, 5)).margin(QMarginsF(0, 0, 0, compactPage_ ? 4 : 10));
    if (auto surface = headerSurface(settings_)) frame->fill(argb(*surface, true));
    if (t != Template::minimal) frame->border(Border{borderColor(settings_), 0.5});
    frame->radius(t == Template::modern ? 10 : t == Template::retail ? 14 : 8);
    parts.push_back(frame);
    return column(parts);
}

BlockPtr PdfInvoiceApi::buildTitle80(double scale)
{
    const Template t = templateOf(settings_.templateName);
    std::vector<BlockPtr> parts;
    if (settings_.showHeaderImage) {
        if (auto img = imageAt(settings_.headerImagePath)) {
            auto image = std::make_shared<Image>(*img, 0, 0, Fit::contain);
            image->maxHeight(45);
            auto holder = box(image);
            holder->expand().align(Qt::AlignHCenter | Qt::AlignTop);
            parts.push_back(holder);
        }
    }
    if (settings_.showHeader) {
        const QColor hc = headerFontColor(settings_);
        std::vector<BlockPtr> texts{text(typed(shop_.shopName), style(16, scale, settings_.fontBold, hc), Qt::AlignHCenter)};
        if (!shop_.shopCode.isEmpty())
            texts.push_back(text(typed(shop_.shopCode), style(10, scale, settings_.fontBold, hc), Qt::AlignHCenter));
        if (settings_.showShopDescription)
            texts.push_back(text(typed(shop_.description), style(10, scale, settings_.fontBold, hc), Qt::AlignHCenter));
        auto textCol = column(texts);
        textCol->cross(CrossAlign::center);
        std::vector<BlockPtr> items{spacer(0, 0), textCol};
        if (settings_.showShopLogo) {
            if (auto img = imageAt(shop_.logoImage)) {
                auto frame = box(std::make_shared<Image>(*img, 30, 30, Fit::fill));
                frame->margin(QMarginsF(10, 0, 10, 0));
                items.push_back(frame);
            }
        }
        auto r = row(items);
        r->main(MainAlign::spaceAround).cross(CrossAlign::start);
        auto frame = box(r);
        frame->expand().padding(QMarginsF(4, 3, 4, 3));
        if (auto surface = headerSurface(settings_)) frame->fill(argb(*surface, true));
        if (t != Template::minimal) frame->border(Border{borderColor(settings_), 0.5});
        frame->radius(t == Template::modern ? 7 : t == Template::retail ? 10 : 4);
        parts.push_back(frame);
    }
    return column(parts);
}

// ---- information rows -------------------------------------------------------------------

BlockPtr PdfInvoiceApi::buildInvoiceInfo(double scale)
{
    const double s = scale * 0.8;
    const InvoicePrintModel &st = settings_;
    const User user = bill_.customer();
    using Pair = std::optional<std::pair<QString, QString>>;
    std::vector<std::pair<Pair, Pair>> pairs; // (left, right)
    if (st.showInvoiceNumber) {
        QString type = bill_.type.value_or(QString()) == QLatin1String("cost") ? QStringLiteral("خرید") : QStringLiteral("فروش");
        if (bill_.isReturned.value_or(false)) type += QStringLiteral(" برگشتی");
        if (bill_.preBill.value_or(false)) type += QStringLiteral(" پیش\u200cفاکتور");
        pairs.push_back({std::make_pair(QStringLiteral("شماره فاکتور:"), QString::number(bill_.billNumber.value_or(0))),
                         std::make_pair(QStringLiteral("نوع فاکتور:"), type)});
    }
    const qint64 tableNo = bill_.tableNumber.value_or(0);
    const bool takeaway = bill_.takeaway.value_or(false);
    const QString orderType = bill_.orderType.value_or(QString());
    if (tableNo > 0 || takeaway || !orderType.isEmpty()) {
        Pair left, right;
        if (takeaway) left = std::make_pair(QStringLiteral("تحویل:"), QStringLiteral("بیرون‌بر"));
        else if (tableNo >= 1) left = std::make_pair(QStringLiteral("شماره میز:"), QString::number(tableNo));
        if (!orderType.isEmpty()) right = std::make_pair(QStringLiteral("نوع سفارش:"), typed(orderType));
        pairs.push_back({left, right});
    }
    {
        Pair left;
        if (st.showInvoiceDate) left = std::make_pair(QStringLiteral("تاریخ فاکتور:"), jalaliDate(bill_.billDate, true));
        pairs.push_back({left, std::make_pair(QStringLiteral("طرف حساب :"), customerName(user))});
    }
    if (st.showDueDate || st.showPhone) {
        Pair left, right;
        if (st.showDueDate)
            left = std::make_pair(QStringLiteral("تاریخ تسویه:"),
                                  bill_.dueDate ? jalaliDate(*bill_.dueDate, false) : QStringLiteral("مشخص نشده"));
        if (st.showPhone)
            right = std::make_pair(QStringLiteral("شماره تماس :"), customerPhones(user));
        pairs.push_back({left, right});
    }
    std::vector<TableRow> rows;
    for (size_t i = 0; i < pairs.size(); ++i) {
        TableRow r;
        r.cells = {pairs[i].first ? buildText(pairs[i].first->first, pairs[i].first->second, s) : nullptr,
                   pairs[i].second ? buildText(pairs[i].second->first, pairs[i].second->second, s) : nullptr};
        if (i == 0) r.fill = fillOf(infoRowShade(st));
        rows.push_back(r);
    }
    // Where a pair is wider than its half, its label wraps between its words before the
    // figure beside it is broken (a phone, a date stands whole on the narrowest roll).
    auto t = table({ColumnWidth::flexWidth(1), ColumnWidth::flexWidth(1)}, rows);
    t->alignments({Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter})
        .minRowHeight(compactPage_ ? 16 : 20)
        .cellPadding(compactPage_ ? QMarginsF(5, 3, 5, 3) : QMarginsF(5, 5, 5, 5));
    std::vector<BlockPtr> parts{t};
    if (st.showInvoiceDescription && !bill_.description.trimmed().isEmpty()) {
        auto d = box(text(QStringLiteral("توضیحات فاکتور: ") + typed(bill_.description),
                          style(10, scale, false, bodyFontColor(st)), {}, Qt::RightToLeft, kDescriptionLines));
        d->expand().margin(QMarginsF(0, 5, 0, 0)).padding(QMarginsF(5, 5, 5, 5)).border(Border{borderColor(st), 0.4}).radius(4);
        parts.push_back(d);
    }
    return column(parts);
}

BlockPtr PdfInvoiceApi::buildHeader(double scale) { return buildInvoiceInfo(scale); }

// ---- lines table ------------------------------------------------------------------------

std::shared_ptr<Table> PdfInvoiceApi::buildInvoice(double scale, bool roll)
{
    const InvoicePrintModel &st = settings_;
    const Template t = templateOf(st.templateName);
    const QString cur = currency();
    const InvoiceFigures figures(bill_, InvoiceFigures::Listing::merged, shop_.currencyCode);
    const QList<Purchase> &lines = figures.listed;
    auto amount = [&figures](double v) { return figures.amount(v); };
    using Figure = InvoiceFigures::Line;
    struct Col {
        QString header;
        std::function<QString(const Purchase &, const Figure &)> line;
        std::function<QString(const ExpenseItem &, double)> charge;
    };
    std::vector<Col> cols;
    cols.push_back({QStringLiteral("#"), nullptr, nullptr}); // numbered below
    cols.push_back({QStringLiteral("نام کالا"), [](const Purchase &p, const Figure &) { return typed(p.wareName); },
                    [](const ExpenseItem &e, double) { return typed(e.title); }});
    cols.push_back({QStringLiteral("تعداد"), [](const Purchase &p, const Figure &) { return quantityText(p); },
                    [](const ExpenseItem &, double) { return fa(QStringLiteral("1")); }});
    // On A5 a description column no line fills is left out: its title alone would take the
    // width the names need to be read whole.
    const bool anyDescription =
        std::any_of(lines.begin(), lines.end(), [](const Purchase &p) { return !p.description.trimmed().isEmpty(); })
        || std::any_of(bill_.services.begin(), bill_.services.end(),
                       [](const ExpenseItem &e) { return !e.description.value_or(QString()).trimmed().isEmpty(); });
    if (st.showDescription && (anyDescription || !compactPage_ || roll))
        cols.push_back({QStringLiteral("توضیحات"), [](const Purchase &p, const Figure &) { return typed(p.description); },
                        [](const ExpenseItem &e, double) { return typed(e.description.value_or(QString())); }});
    // The unit price is the one the line is charged at, so that it times the quantity is the total.
    if (!roll && st.showUnitPrice)
        cols.push_back({QStringLiteral("قیمت واحد (") + cur + QLatin1Char(')'), [amount](const Purchase &, const Figure &f) { return amount(f.unitPrice); },
                        [amount](const ExpenseItem &, double charge) { return amount(charge); }});
    if (st.showDiscountPercent)
        cols.push_back({roll ? QStringLiteral("٪ تخفیف") : QStringLiteral("درصد تخفیف"),
                        [](const Purchase &p, const Figure &) {
                            QString n = QString::number(p.discount, 'g', 15);
                            if (!n.contains(QLatin1Char('.')) && !n.contains(QLatin1Char('e'))) n += QStringLiteral(".0");
                            return fa(n + QLatin1Char('%'));
                        },
                        [](const ExpenseItem &, double) { return fa(QStringLiteral("0%")); }});
    // A line's own discount is printed beside it whenever there is one: the totals take it
    // off the sum of the lines' totals.
    if (st.showDiscountAmount || figures.anyLineDiscount())
        cols.push_back({QStringLiteral("مبلغ تخفیف"), [amount](const Purchase &, const Figure &f) { return amount(f.discount); },
                        [amount](const ExpenseItem &, double) { return amount(0); }});
    if (st.showAfterDiscount)
        cols.push_back({QStringLiteral("بعد از تخفیف"), [amount](const Purchase &, const Figure &f) { return amount(f.afterDiscount); },
                        [amount](const ExpenseItem &, double charge) { return amount(charge); }});
    if (showsSum(figures))
        cols.push_back({QStringLiteral("جمع (") + cur + QLatin1Char(')'), [amount](const Purchase &, const Figure &f) { return amount(f.total); },
                        [amount](const ExpenseItem &, double charge) { return amount(charge); }});

    const QColor headColor = tableHeaderFontColor(st);
    const QColor bodyColor = bodyFontColor(st);
    // A5's titles take a smaller type than its figures: they wrap on more lines in its narrow columns.
    const TextStyle headStyle = style(compactPage_ ? 10 : 12, scale, st.fontBold, headColor);
    const TextStyle cellStyle = style(11, scale, st.fontBold, bodyColor);
    const size_t n = cols.size();
    const size_t rightAligned = roll ? 3 : 4;
    // Position from the left edge decides the alignment; the header of further columns is centred.
    auto cellFor = [&](const QString &s, size_t fromRight, bool header) -> BlockPtr {
        const size_t fromLeft = n - 1 - fromRight;
        const TextStyle &ts = header ? headStyle : cellStyle;
        if (fromLeft == 0) return text(s, ts, Qt::AlignLeft, Qt::RightToLeft, kCellLines);
        if (fromLeft <= rightAligned) return text(s, ts, Qt::AlignRight, Qt::RightToLeft, kCellLines);
        if (header) {
            auto b = box(text(s, ts, Qt::AlignHCenter, Qt::RightToLeft, kCellLines));
            b->expand().align(Qt::AlignHCenter | Qt::AlignTop);
            return b;
        }
        return text(s, ts, Qt::AlignLeft, Qt::RightToLeft, kCellLines);
    };

    std::vector<TableRow> rows;
    {
        TableRow head;
        for (size_t c = 0; c < n; ++c) head.cells.push_back(cellFor(cols[c].header, c, true));
        head.cells = reversed(head.cells);
        if (t == Template::modern)
            head.fill.gradient = Gradient{QColor::fromRgbF(0.086f, 0.2f, 0.31f), QColor::fromRgbF(0.13f, 0.38f, 0.48f), 0};
        else
            head.fill.color = argb(tableHeaderColor(st), true);
        rows.push_back(head);
    }
    int number = 0;
    auto shade = [&](int dataIndex) {
        Fill f;
        if (roll) return f;
        if (st.tableRowColor) f.color = argb(*st.tableRowColor, true);
        else if (dataIndex % 2 == 0) f.color = argb(st.tableAlternateRowColor.value_or(0xFFE8EAF6), true);
        else f.color = QColor(Qt::white);
        return f;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        TableRow r;
        r.cells.push_back(cellFor(fa(QString::number(++number)), 0, false));
        for (size_t c = 1; c < n; ++c) r.cells.push_back(cellFor(cols[c].line(lines[i], figures.lines[size_t(i)]), c, false));
        r.cells = reversed(r.cells);
        r.fill = shade(number - 1);
        rows.push_back(r);
    }
    for (qsizetype i = 0; i < bill_.services.size(); ++i) {
        TableRow r;
        r.cells.push_back(cellFor(fa(QString::number(++number)), 0, false));
        for (size_t c = 1; c < n; ++c) r.cells.push_back(cellFor(cols[c].charge(bill_.services[i], figures.charges[size_t(i)]), c, false));
        r.cells = reversed(r.cells);
        r.fill = shade(number - 1);
        rows.push_back(r);
    }
    std::vector<ColumnWidth> widths(n, ColumnWidth::contentWidth());
    std::vector<Qt::Alignment> align;
    for (size_t fromLeft = 0; fromLeft < n; ++fromLeft) {
        if (fromLeft == 0) align.push_back(Qt::AlignLeft | Qt::AlignVCenter);
        else if (fromLeft <= rightAligned) align.push_back(Qt::AlignRight | Qt::AlignVCenter);
        else align.push_back(Qt::AlignLeft | Qt::AlignTop);
    }
    auto tb = table(widths, rows, 1);
    tb->alignments(align);
    if (roll) tb->cellPadding(QMarginsF(2, 2, 2, 2)).minRowHeight(20);
    else if (compactPage_) tb->cellPadding(QMarginsF(3, 2, 3, 2));
    else tb->cellPadding(QMarginsF(3, 3, 3, 3));
    const QColor bc = borderColor(st);
    TableBorders borders;
    switch (t) {
    case Template::classic: borders = TableBorders::inner(Border{bc, 0.6}); break;
    case Template::minimal: break;
    case Template::modern:
        borders = TableBorders::inner(Border{bc, 0.45});
        borders.outer = Border{bc, 0.9};
        borders.frameRadius = 14;
        break;
    case Template::retail:
        borders.outer = Border{bc, 0.8};
        borders.frameRadius = 12;
        break;
    case Template::official: borders = TableBorders::all(Border{bc, st.tableBorderWidth}); break;
    }
    tb->borders(borders);
    if (t == Template::modern) tb->headerRadius(10);
    return tb;
}

namespace {

// The least part of a page's table its name column is given, where the names are wider.
constexpr double kNameShare = 1.0 / 3;
// How small a page's table type may get: for the names' room, and for every word whole.
constexpr double kNamedScale = 0.7;
constexpr double kWholeScale = 0.5;
// A5's table starts from a smaller type, as the 72 mm roll's does, to leave its totals room.
constexpr double kCompactPageScale = 0.85;

// Whether the name column (second from the left) has its part of the room.
bool namesHaveRoom(Table &t, double room)
{
    t.layout(room);
    const std::vector<double> &widths = t.columnWidths();
    if (widths.size() < 2) return true;
    const size_t name = widths.size() - 2;
    double wanted = 0;
    for (size_t r = size_t(t.headerRows()); r < t.rows().size(); ++r)
        if (const BlockPtr &cell = t.rows()[r].cells[name])
            wanted = std::max(wanted, cell->naturalWidth());
    return widths[name] + 0.5 >= std::min(wanted, room * kNameShare);
}

} // namespace

std::shared_ptr<Table> PdfInvoiceApi::pageLines(double room)
{
    // The page's table keeps the invoice's type while every word, figure and title stands
    // whole in its column and the names have their part of the width; otherwise it takes a
    // smaller type, as a roll does.
    double scale = compactPage_ ? kCompactPageScale : 1;
    std::shared_ptr<Table> lines = buildInvoice(scale, false);
    while (scale > kWholeScale) {
        const double least = lines->unbreakableWidth();
        const bool whole = least <= room;
        if (whole && (scale <= kNamedScale || namesHaveRoom(*lines, room)))
            break;
        scale = whole ? std::max(kNamedScale, scale * 0.95) : std::max(kWholeScale, std::min(scale * 0.95, scale * room / least * 0.99));
        lines = buildInvoice(scale, false);
    }
    return lines;
}

// ---- totals -----------------------------------------------------------------------------

InvoiceFigures PdfInvoiceApi::figures() const { return InvoiceFigures(bill_, InvoiceFigures::Listing::merged, shop_.currencyCode); }

// The sum stands whenever something lies between it and the payable, whatever its switch.
bool PdfInvoiceApi::showsSum(const InvoiceFigures &f) const { return settings_.showTotalPrice || f.sum != f.payable; }

// The rows above the payable, as a reader adds them: the sum, less what was paid and the
// discount, plus the tax and the rounding. A switch leaves out its row only while the row
// is zero, so that what stands always adds up to the payable.
std::vector<std::pair<QString, double>> PdfInvoiceApi::totalRows(const InvoiceFigures &f) const
{
    const InvoicePrintModel &st = settings_;
    std::vector<std::pair<QString, double>> rows;
    if (showsSum(f)) rows.emplace_back(QStringLiteral("جمع خرید"), f.sum);
    if (st.showPaidAmount || f.paid != 0) rows.emplace_back(QStringLiteral("پرداخت شده"), f.paid);
    if (st.showDiscount || f.discount != 0) rows.emplace_back(QStringLiteral("تخفیف"), f.discount);
    if (st.showTax || f.tax != 0) rows.emplace_back(QStringLiteral("مالیات"), f.tax);
    if (f.rounding != 0) rows.emplace_back(QStringLiteral("گرد کردن"), f.rounding);
    return rows;
}

namespace {

// A5 has two thirds of A4's width and height: its stamp and signature are smaller, stand
// closer together and leave the totals the rest of the width, so that the totals' rows and
// the payable in words take fewer lines.
constexpr double kMarkSide = 100;
constexpr double kCompactMarkSide = 64;
constexpr double kCompactTotalsScale = 0.75;
constexpr double kCompactMarkGap = 6;

} // namespace

BlockPtr PdfInvoiceApi::buildTotal(bool compact)
{
    const InvoicePrintModel &st = settings_;
    const Template t = templateOf(st.templateName);
    const QColor fc = footerFontColor(st);
    const QString cur = currency();
    const InvoiceFigures figures = this->figures();
    auto withCur = [&](double v) { return figures.amount(v) + QLatin1Char(' ') + cur; };
    const double s = compact ? kCompactTotalsScale : 1;
    std::vector<BlockPtr> lines;
    for (const auto &[label, figure] : totalRows(figures))
        lines.push_back(buildText(label, withCur(figure), s, fc, true));
    lines.push_back(separator());
    lines.push_back(buildText(QStringLiteral("قابل پرداخت:"), withCur(figures.balance), 1, fc, false, style(8, s, true, fc),
                              style(10, s, true, fc)));
    if (st.showPayableInWords)
        lines.push_back(text(QStringLiteral(" به حروف: ") + figures.payableInWords(cur) + QLatin1Char(' '),
                             style(8, s, st.fontBold, fc)));
    if (t != Template::minimal && t != Template::retail) lines.push_back(doubleRule());
    auto totals = column(lines);

    const double side = compact ? kCompactMarkSide : kMarkSide;
    std::vector<BlockPtr> marks;
    auto mark = [&](bool on, const std::optional<QString> &path) {
        if (!on) return;
        BlockPtr img;
        if (auto i = imageAt(path)) img = std::make_shared<Image>(*i, side, side, Fit::fill);
        auto b = box(img);
        b->fixedSize(side, side);
        marks.push_back(b);
    };
    mark(st.showStamp, shop_.stampImage);
    mark(st.showSignature, shop_.signatureImage);
    auto markRow = row(marks);
    std::shared_ptr<Row> r;
    if (compact) {
        markRow->spacing(kCompactMarkGap).expand(false);
        r = row({markRow, spacer(kCompactMarkGap, 0), totals}, {0, 0, 1});
    } else {
        markRow->main(MainAlign::spaceEvenly);
        r = row({markRow, totals}, {6, 4});
    }
    r->cross(CrossAlign::center);
    auto frame = box(r);
    frame->expand().padding(compact ? QMarginsF(4, 4, 4, 4) : QMarginsF(8, 8, 8, 8));
    if (auto surface = footerSurface(st)) {
        frame->fill(argb(*surface, true)).border(Border{borderColor(st), 0.5}).radius(8);
    }
    return frame;
}

BlockPtr PdfInvoiceApi::buildTotal80(double s)
{
    const InvoicePrintModel &st = settings_;
    const Template t = templateOf(st.templateName);
    const QColor fc = footerFontColor(st);
    const QString cur = currency();
    const InvoiceFigures figures = this->figures();
    auto withCur = [&](double v) { return figures.amount(v) + QLatin1Char(' ') + cur; };
    std::vector<BlockPtr> lines;
    for (const auto &[label, figure] : totalRows(figures))
        lines.push_back(buildText(label, withCur(figure), s, fc, true));
    lines.push_back(separator());
    lines.push_back(buildText(QStringLiteral("قابل پرداخت"), withCur(figures.balance), s, fc, false, style(12, s, true, fc),
                              style(13, s, true, fc)));
    if (st.showPayableInWords)
        lines.push_back(text(QStringLiteral("  ") + figures.payableInWords(cur) + QLatin1Char(' '),
                             style(11, s, st.fontBold, fc)));
    if (t != Template::minimal && t != Template::retail) lines.push_back(doubleRule());
    auto frame = box(column(lines));
    frame->expand().padding(QMarginsF(4, 4, 4, 4));
    if (auto surface = footerSurface(st))
        frame->fill(argb(*surface, true)).border(Border{borderColor(st), 0.5}).radius(5);
    return frame;
}

// ---- footer -----------------------------------------------------------------------------

BlockPtr PdfInvoiceApi::buildFooter()
{
    const QColor fc = footerFontColor(settings_);
    const TextStyle ts = style(10, 1, settings_.fontBold, fc);
    auto simple = [&](const QString &label, const QString &value) {
        auto r = row({text(label, ts), spacer(2 * mm, 0), text(value, ts, Qt::AlignHCenter)});
        r->main(MainAlign::center).cross(CrossAlign::center);
        return r;
    };
    auto address = simple(QStringLiteral("آدرس:"), typed(shop_.address));
    auto phones = simple(QStringLiteral("شماره تماس:"), utils::showPhones({shop_.phoneNumber, shop_.phoneNumber2}));
    if (compactPage_) {
        // On A5 the address and the phones share one line where it holds them both.
        address->main(MainAlign::start).expand(false);
        phones->main(MainAlign::start).expand(false);
        auto both = row({address, spacer(6 * mm, 0), phones});
        both->main(MainAlign::center).cross(CrossAlign::center);
        if (both->naturalWidth() <= pageRoom_) {
            auto c = column({separator(), spacer(0, 1 * mm), both});
            c->cross(CrossAlign::center);
            return c;
        }
    }
    auto c = column({separator(), spacer(0, 2 * mm), address, spacer(0, 1 * mm), phones});
    c->cross(CrossAlign::center);
    return c;
}

// ---- documents --------------------------------------------------------------------------

Document PdfInvoiceApi::invoiceDocument(Paper paper)
{
    prepareFonts();
    Document d;
    PageTheme theme = pageTheme(paper);
    const bool title = settings_.showHeader || (settings_.headerImagePath && !settings_.headerImagePath->isEmpty());
    compactPage_ = paper == Paper::a5;
    pageRoom_ = theme.size.width() - theme.margins.left() - theme.margins.right();
    if (!isRoll(paper)) {
        std::vector<BlockPtr> body;
        if (title) body.push_back(buildTitle());
        if (settings_.showCustomerInfo) body.push_back(buildHeader(1));
        body.push_back(spacer(0, 1 * mm));
        body.push_back(pageLines(theme.size.width() - theme.margins.left() - theme.margins.right()));
        body.push_back(separator());
        body.push_back(buildTotal(compactPage_));
        PageBuilder footer;
        if (settings_.showFooter) footer = [this](int, int) { return buildFooter(); };
        d.flows.push_back(Flow::multiPage(theme, body, {}, footer));
    } else {
        const double s = rollScale(paper);
        std::vector<BlockPtr> parts;
        if (title) parts.push_back(buildTitle80(s));
        if (settings_.showCustomerInfo) parts.push_back(buildHeader(s));
        parts.push_back(spacer(0, 1 * mm));
        // The lines' table takes a smaller type where its widest words, figures and titles
        // would not otherwise stand whole side by side on the roll.
        const double room = theme.size.width() - theme.margins.left() - theme.margins.right();
        std::shared_ptr<Table> lines = buildInvoice(s, true);
        for (double tableScale = s; lines->unbreakableWidth() > room && tableScale > 0.5 * s;) {
            tableScale = std::max(0.5 * s, tableScale * room / lines->unbreakableWidth() * 0.99);
            lines = buildInvoice(tableScale, true);
        }
        parts.push_back(lines);
        parts.push_back(separator());
        parts.push_back(buildTotal80(s));
        if (settings_.showFooter) parts.push_back(buildFooter());
        auto col = column(parts);
        col->cross(CrossAlign::stretch);
        d.flows.push_back(Flow::onePage(theme, {col}));
    }
    return d;
}

QByteArray PdfInvoiceApi::write(Document document)
{
    QString error;
    QByteArray bytes = document.toPdf(&error);
    if (bytes.isEmpty())
        throw std::runtime_error(error.isEmpty() ? "The PDF could not be written." : error.toStdString());
    return bytes;
}

QByteArray PdfInvoiceApi::generateConfiguredPdf()
{
    loadPrintSettings();
    return write(invoiceDocument(paperOf(settings_.pageSize)));
}

QByteArray PdfInvoiceApi::generatePdfA4() { loadPrintSettings(); return write(invoiceDocument(Paper::a4)); }
QByteArray PdfInvoiceApi::generatePdfA5() { loadPrintSettings(); return write(invoiceDocument(Paper::a5)); }
QByteArray PdfInvoiceApi::generatePdf80() { loadPrintSettings(); return write(invoiceDocument(Paper::roll80)); }
QByteArray PdfInvoiceApi::generatePdf72() { loadPrintSettings(); return write(invoiceDocument(Paper::roll72)); }
QByteArray PdfInvoiceApi::generatePdf57() { loadPrintSettings(); return write(invoiceDocument(Paper::roll57)); }

// ---- kitchen ticket ---------------------------------------------------------------------

BlockPtr PdfInvoiceApi::buildKitchenInvoiceInfo(bool reOrder)
{
    const double s = 0.765;
    const qint64 tableNo = bill_.tableNumber.value_or(0);
    const bool takeaway = bill_.takeaway.value_or(false);
    const QString orderType = bill_.orderType.value_or(QString());
    // Each value sits right beside its own label, so the table number never reads as
    // the order number of the cell next to it.
    auto labelled = [&](const QString &label, const QString &value) {
        return buildText(label, value, s, std::nullopt, false, std::nullopt, std::nullopt, Qt::AlignRight);
    };
    std::vector<TableRow> rows;
    {
        TableRow r;
        r.cells = {labelled(QStringLiteral("شماره سفارش:"), unconfirmed_ ? QStringLiteral("—") : QString::number(bill_.billNumber.value_or(0))),
                   takeaway ? labelled(QStringLiteral("تحویل:"), QStringLiteral("بیرون‌بر"))
                            : labelled(QStringLiteral("شماره میز:"), QString::number(tableNo))};
        r.fill = fillOf(infoRowShade(settings_));
        rows.push_back(r);
    }
    if (tableNo > 0 || takeaway || !orderType.isEmpty() || reOrder || unconfirmed_) {
        TableRow r;
        BlockPtr right;
        if (unconfirmed_)
            right = labelled(QStringLiteral("وضعیت:"), reOrder ? QStringLiteral("چاپ مجدد، ") + unconfirmedText() : unconfirmedText());
        else if (reOrder) right = labelled(QStringLiteral("وضعیت:"), QStringLiteral("چاپ مجدد"));
        else if (!orderType.isEmpty()) right = labelled(QStringLiteral("نوع سفارش:"), typed(orderType));
        // The day and the clock time apart, with a word between: two runs of digits side
        // by side on a small roll read as one number.
        const QTime at = DateTimes::toQDateTime(bill_.billDate).toLocalTime().time();
        r.cells = {labelled(QStringLiteral("تاریخ سفارش:"), jalaliDate(bill_.billDate, false) + QStringLiteral("  ساعت ")
                                                                   + JalaliTools::clockTime(at)),
                   right};
        rows.push_back(r);
    }
    // Where a pair is wider than its half, its label wraps between its words before the
    // figure beside it is broken (a phone, a date stands whole on the narrowest roll).
    auto t = table({ColumnWidth::flexWidth(1), ColumnWidth::flexWidth(1)}, rows);
    t->alignments({Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter})
        .minRowHeight(compactPage_ ? 16 : 20)
        .cellPadding(compactPage_ ? QMarginsF(5, 3, 5, 3) : QMarginsF(5, 5, 5, 5));
    return t;
}

BlockPtr PdfInvoiceApi::buildBillList()
{
    const TextStyle head = fixedStyle(10.8, false, Qt::white);
    const TextStyle cell = fixedStyle(9.9, false, black);
    std::vector<TableRow> rows;
    TableRow h;
    h.cells = reversed<BlockPtr>({text(QStringLiteral("#"), head, Qt::AlignHCenter), text(QStringLiteral("نام آیتم"), head, Qt::AlignRight),
                                  text(QStringLiteral("تعداد"), head, Qt::AlignHCenter),
                                  text(QStringLiteral("توضیحات"), head, Qt::AlignRight)});
    h.fill.color = black;
    rows.push_back(h);
    int number = 0;
    for (const Purchase &p : bill_.purchases) {
        TableRow r;
        r.cells = reversed<BlockPtr>({text(fa(QString::number(++number)), cell, Qt::AlignHCenter),
                                      text(typed(p.wareName), cell, Qt::AlignRight, Qt::RightToLeft, kCellLines),
                                      text(quantityText(p), cell, Qt::AlignHCenter),
                                      text(typed(p.description), cell, Qt::AlignRight, Qt::RightToLeft, kCellLines)});
        rows.push_back(r);
    }
    auto t = table(reversed<ColumnWidth>({ColumnWidth::flexWidth(2), ColumnWidth::flexWidth(6), ColumnWidth::flexWidth(3),
                                          ColumnWidth::flexWidth(8)}),
                   rows, 1);
    t->alignments(reversed<Qt::Alignment>({Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                          Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter}))
        .minRowHeight(20)
        .cellPadding(QMarginsF(2, 2, 2, 2))
        .borders(TableBorders::all(Border{black, 0.1}));
    auto c = column({t, rule(1, black, 16), text(QStringLiteral("توضیحات کلی سفارش:"), fixedStyle(10.8, false, black), {}, Qt::RightToLeft, 3),
                     text(typed(bill_.description), fixedStyle(9.9, false, black), {}, Qt::RightToLeft, 20)});
    c->cross(CrossAlign::stretch);
    return c;
}

Document PdfInvoiceApi::kitchenDocument(bool reOrder)
{
    settings_ = InvoicePrintModel();
    prepareFonts();
    PageTheme theme;
    theme.size = QSizeF(paperWidth(Paper::roll80), 0);
    theme.margins = QMarginsF(5, 5 * mm, 5, 5 * mm);
    auto col = column({buildKitchenInvoiceInfo(reOrder), spacer(0, 1 * mm), buildBillList(), rule(1, black, 16)});
    col->cross(CrossAlign::stretch);
    Document d;
    d.flows.push_back(Flow::onePage(theme, {col}));
    return d;
}

QByteArray PdfInvoiceApi::generateOrderPdf(bool reOrder) { return write(kitchenDocument(reOrder)); }
