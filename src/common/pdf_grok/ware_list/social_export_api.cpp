/*
 * Draws the shop and its first wares on one page, makes a PDF of it in memory, renders that PDF
 * back through QPdfDocument and stores the result as a PNG in the temp folder. generateSocialImage
 * drives the run, with socialDocument and buildSocialContent supplying the page. pageSize feeds
 * both the layout and the pixel size, so both steps must use the same format or the picture is
 * distorted. Standard exceptions raised on the way end up in the returned outcome.
 */
#include "common/pdf_grok/ware_list/social_export_api.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPdfDocument>
#include <cmath>

#include "common/pdf/pdf_api.h"
#include "constants/bidi_text.h"

using namespace doc;

QSizeF SocialExportApi::pageSize(SocialFormat format)
{
    return format == SocialFormat::Story ? QSizeF(1080, 1920) : QSizeF(1080, 1080);
}

// Hides the base class's outputName. The suffix keeps a post and a story of the same settings from
// overwriting each other; with no file name set, a story becomes "social_export_story.png".
QString SocialExportApi::outputName(SocialFormat format) const
{
    const QString base = safeFileName(settings_.fileName.value_or(QString()), QStringLiteral("social_export"));
    return base + (format == SocialFormat::Story ? QStringLiteral("_story.png") : QStringLiteral("_post.png"));
}

BlockPtr SocialExportApi::buildSocialContent(const QSizeF &page)
{
    const QColor ink = settings_.useBrightText ? Qt::white : Qt::black;
    std::vector<BlockPtr> items;
    const std::optional<QString> logo = context_.shop.logoImage;
    // The logo path is used as stored, while ware pictures are resolved through existingImage.
    // Without a logo file its spacer is left out too, so the shop name moves up.
    if (logo && !logo->isEmpty() && QFileInfo(*logo).isFile()) {
        items.push_back(picture(*logo, 70, 70, Fit::contain, ClipShape::none, 0, Missing::none, QStringLiteral("لوگو")));
        items.push_back(spacer(0, 12));
    }
    items.push_back(text(BidiText::isolateLines(context_.shop.shopName), fixedStyle(42, true, ink), Qt::AlignHCenter, textDirection()));
    items.push_back(spacer(0, 36));
    std::vector<BlockPtr> cards;
    // The explicit type is needed because size() returns qsizetype and the literal is an int. An
    // empty list gives a page with no cards.
    for (int i = 0; i < std::min<qsizetype>(6, wares_.size()); ++i) {
        const Ware &w = wares_[i];
        std::vector<BlockPtr> c;
        if (auto file = existingImage(w.imagePath)) {
            // The picture fills the card's inner width: 280 less the padding of 16 on both sides
            // is 248.
            c.push_back(picture(file, 280 - 32, 120, imageFit(), ClipShape::rounded, 10, Missing::grey, w.wareName));
            c.push_back(spacer(0, 10));
        }
        c.push_back(text(BidiText::isolateLines(w.wareName), fixedStyle(20, false, Qt::black), Qt::AlignHCenter, textDirection(), 2));
        c.push_back(spacer(0, 10));
        // The price is opt-in: a missing "sale" entry counts as off.
        if (settings_.showMap.value(QStringLiteral("sale"), false)) c.push_back(priceHolder(w));
        auto col = column(std::move(c));
        col->cross(CrossAlign::center).direction(textDirection());
        auto card = box(col);
        card->fixedSize(280, 0).padding(QMarginsF(16, 16, 16, 16)).border(Border{tableBorderColor(), 1.4}).radius(Corners(18));
        cards.push_back(card);
    }
    auto wrap = std::make_shared<Wrap>(std::move(cards));
    // The page leaves 1080 - 2 × 50 = 980 for a row. Three cards with two gaps take 3 × 280 + 2 ×
    // 22 = 884 and a fourth would need 1186, so six cards make two rows of three.
    wrap->spacing(22).runSpacing(22).main(MainAlign::center).direction(textDirection());
    items.push_back(wrap);
    auto col = column(std::move(items));
    col->cross(CrossAlign::center).direction(textDirection());
    auto inner = box(col);
    inner->expand().align(Qt::AlignCenter);
    auto outer = box(inner);
    // The outer box covers the whole page, so its fill is the picture's background, white when no
    // colour is set.
    outer->fixedSize(page.width(), page.height()).padding(QMarginsF(50, 50, 50, 50)).align(Qt::AlignCenter)
        .fill(tableBackgroundColor().value_or(QColor(Qt::white)));
    return outer;
}

Document SocialExportApi::socialDocument(SocialFormat format)
{
    const QSizeF page = pageSize(format);
    Document d;
    PageTheme theme;
    theme.size = page;
    d.flows.push_back(Flow::multiPage(theme, {buildSocialContent(page)}));
    return d;
}

WareListOutcome SocialExportApi::generateSocialImage(SocialFormat format)
{
    WareListOutcome out;
    try {
        const QSizeF page = pageSize(format);
        Document d = socialDocument(format);
        QString error;
        const QByteArray pdf = d.toPdf(&error);
        // Empty bytes are the sign that the PDF failed; the reason comes through `error`.
        if (pdf.isEmpty()) throw std::runtime_error(error.toStdString());
        QBuffer buffer;
        // The reader takes its data from this buffer while rendering, so the buffer is declared
        // first and destroyed last.
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument reader;
        reader.load(&buffer);
        if (reader.status() != QPdfDocument::Status::Ready || reader.pageCount() < 1)
            throw std::runtime_error("The picture could not be rendered.");
        // Points to pixels at 220 dpi: 1080 becomes 3300, and a story's 1920 becomes 5866.67,
        // rounded to 5867.
        const QSize px(int(std::lround(page.width() * 220 / 72)), int(std::lround(page.height() * 220 / 72)));
        const QImage image = reader.render(0, px);
        if (image.isNull()) throw std::runtime_error("The picture could not be rendered.");
        QByteArray png;
        QBuffer pngBuffer(&png);
        pngBuffer.open(QIODevice::WriteOnly);
        if (!image.save(&pngBuffer, "PNG")) throw std::runtime_error("The picture could not be encoded.");
        QDir().mkpath(context_.tempFolder);
        const QString path = QDir(context_.tempFolder).filePath(outputName(format));
        PdfApi::writeFile(path, png);
        // Success and path are set only after the file is written.
        out.ok = true;
        out.filePath = path;
    } catch (const std::exception &e) {
        out.failureTitle = QStringLiteral("خطا در ساخت تصویر");
        out.error = QString::fromStdString(e.what());
    }
    // Outside the try, so the warnings reach the caller after a failure as well.
    out.warnings = warnings();
    return out;
}
