/*
 * Turns flows of blocks into placed pages, then paints those pages as PDF bytes or as pictures.
 * Both outputs start from layoutPages and draw through paintPage, so they share positions and
 * differ in scale. Layout must come first: a block paints at the size of its last layout. For a
 * PDF the writer finishes its bytes, then the page boxes get their exact sizes, then the text
 * layer is appended; a failure to start the writer or to append gives an empty result.
 */
#include "common/pdf/doc_document.h"

#include "common/pdf/text_layer.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace doc {

namespace {

// Device units per inch: one point is 1200 / 72, about 16.67 units. toPdf scales the painter by
// that and gives the text layer the inverse, 0.06.
constexpr int pdfResolution = 1200;

Page::Placed place(const BlockPtr &b, double x, double y) { return Page::Placed{b, QPointF(x, y)}; }

void addLayer(std::vector<Page::Placed> &to, const PageBuilder &builder, int page, int count, const QSizeF &size)
{
    if (!builder) return;
    if (BlockPtr b = builder(page, count)) {
        b->layout(size.width());
        b->stretchTo(size); // page layers cover the whole page
        to.push_back(place(b, 0, 0));
    }
}

} // namespace

std::vector<Page> Document::layoutFlow(Flow &flow, int count)
{
    const PageTheme &t = flow.theme;
    const double width = std::max(1.0, t.size.width() - t.margins.left() - t.margins.right());
    std::vector<Page> pages;

    auto build = [&](const PageBuilder &b, int page) -> BlockPtr {
        if (!b) return nullptr;
        BlockPtr block = b(page, count);
        if (block) block->layout(width);
        return block;
    };

    if (flow.singlePage) {
        Page page;
        double y = t.margins.top();
        if (BlockPtr h = build(flow.header, 1)) { page.content.push_back(place(h, t.margins.left(), y)); y += h->size().height(); }
        for (auto &b : flow.body) {
            if (b->isPageBreak()) continue;
            b->layout(width);
            page.content.push_back(place(b, t.margins.left(), y));
            y += b->size().height();
        }
        if (BlockPtr f = build(flow.footer, 1)) { page.content.push_back(place(f, t.margins.left(), y)); y += f->size().height(); }
        // Only now is the page height known, as the footer follows the body directly; the layers
        // cover the full page and have to wait for it.
        page.size = QSizeF(t.size.width(), y + t.margins.bottom());
        addLayer(page.under, t.background, 1, 1, page.size);
        addLayer(page.over, t.foreground, 1, 1, page.size);
        pages.push_back(std::move(page));
        return pages;
    }

    // Copies the pointers only, so flow.body stays whole for another pass. A page takes from
    // `pending` first, then from queue[next]; `next` moves on as soon as a queued block is placed
    // or split, since its rest lives in `pending`.
    std::vector<BlockPtr> queue(flow.body.begin(), flow.body.end());
    size_t next = 0;
    BlockPtr pending; // the rest of a split block
    int number = 0;
    while (true) {
        ++number;
        Page page;
        page.size = t.size;
        double top = t.margins.top();
        double bottom = t.size.height() - t.margins.bottom();
        if (BlockPtr h = build(flow.header, number)) {
            page.content.push_back(place(h, t.margins.left(), top));
            top += h->size().height();
        }
        if (BlockPtr f = build(flow.footer, number)) {
            bottom -= f->size().height();
            page.content.push_back(place(f, t.margins.left(), bottom));
        }
        double y = top;
        bool placedAny = false;
        while (pending || next < queue.size()) {
            BlockPtr b = pending ? pending : queue[next];
            if (b->isPageBreak()) {
                pending.reset();
                ++next;
                // A break at the top of a page has no effect: A, break, break, B gives two pages,
                // with no empty one between.
                if (placedAny) break;
                continue;
            }
            const double h = b->layout(width).height();
            // The small tolerance keeps rounding in the summed heights from pushing out a block
            // that fits exactly.
            if (y + h <= bottom + 1e-6) {
                page.content.push_back(place(b, t.margins.left(), y));
                y += h;
                placedAny = true;
                if (pending) pending.reset(); else ++next;
                continue;
            }
            auto parts = b->split(width, bottom - y);
            if (parts) {
                // The first part may be a new block with no size yet, so it is laid out before its
                // height is read.
                parts->first->layout(width);
                page.content.push_back(place(parts->first, t.margins.left(), y));
                y += parts->first->size().height();
                placedAny = true;
                if (!pending) ++next;
                pending = parts->second;
                // No second part means the block fitted after all and the page goes on with the
                // next one; otherwise the rest opens the next page.
                if (!pending) continue;
                break;
            }
            if (placedAny) break;
            // Too tall for an empty page and cannot be split: it stands alone, cut at the bottom.
            page.content.push_back(place(b, t.margins.left(), y));
            placedAny = true;
            if (pending) pending.reset(); else ++next;
            break;
        }
        pages.push_back(std::move(page));
        if (!pending && next >= queue.size()) break;
        if (number > 10000) break;
    }
    // Built last because the layers get the real page total, where the header and footer had the
    // guess.
    const int total = int(pages.size());
    for (int i = 0; i < total; ++i) {
        addLayer(pages[i].under, t.background, i + 1, total, pages[i].size);
        addLayer(pages[i].over, t.foreground, i + 1, total, pages[i].size);
    }
    return pages;
}

std::vector<Page> Document::layoutPages()
{
    std::vector<Page> all;
    for (auto &flow : flows) {
        // A flow that fills three pages is laid out with a count of 1, gives 3, and is laid out
        // again with 3 to confirm it. A footer whose height depends on the count could go back and
        // forth, so the fourth pass is final. Builders may thus run several times for one page.
        int guess = 1;
        std::vector<Page> pages;
        for (int pass = 0; pass < 4; ++pass) {
            pages = layoutFlow(flow, guess);
            if (int(pages.size()) == guess) break;
            guess = int(pages.size());
        }
        for (auto &p : pages) all.push_back(std::move(p));
    }
    return all;
}

void Document::paintPage(QPainter &p, const Page &page)
{
    for (auto &l : {&page.under, &page.content, &page.over})
        for (auto &placed : *l) {
            p.save();
            placed.block->paint(p, placed.at);
            p.restore();
        }
}

QByteArray Document::toPdf(QString *error)
{
    std::vector<Page> pages = layoutPages();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::vector<QSizeF> sizes;
    // The letters of every line, written over the pages once they are drawn.
    TextLayer layer(QTransform::fromScale(72.0 / pdfResolution, 72.0 / pdfResolution));
    {
        TextLayer::Recording recording(layer);
        QPdfWriter writer(&buffer);
        writer.setResolution(pdfResolution);
        writer.setCreator(QStringLiteral("Vemko Rudu"));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        auto pageSize = [](const QSizeF &s) {
            return QPageSize(QSizeF(std::max(1.0, s.width()), std::max(1.0, s.height())), QPageSize::Point,
                             QString(), QPageSize::ExactMatch);
        };
        if (!pages.empty())
            writer.setPageSize(pageSize(pages.front().size));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error) *error = QStringLiteral("The PDF writer could not start.");
            return {};
        }
        painter.setRenderHint(QPainter::Antialiasing);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                // The size has to be set before newPage, which opens the page with it.
                writer.setPageSize(pageSize(pages[i].size));
                writer.newPage();
            }
            layer.newPage();
            painter.save();
            painter.scale(pdfResolution / 72.0, pdfResolution / 72.0);
            paintPage(painter, pages[i]);
            painter.restore();
            sizes.push_back(pages[i].size);
        }
        painter.end();
    }
    fixMediaBoxes(bytes, sizes);
    QString layerError;
    if (!layer.appendTo(bytes, &layerError)) {
        if (error) *error = layerError;
        return {};
    }
    return bytes;
}

QList<QImage> Document::toImages(double scale, const QColor &ground)
{
    QList<QImage> out;
    for (const Page &page : layoutPages()) {
        // Rounded up so that no fraction is cut: 595.28 units at scale 2 give 1191 pixels.
        QImage img(std::max(1, int(std::ceil(page.size.width() * scale))),
                   std::max(1, int(std::ceil(page.size.height() * scale))), QImage::Format_ARGB32_Premultiplied);
        img.fill(ground);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        paintPage(p, page);
        p.end();
        out.append(img);
    }
    return out;
}

void fixMediaBoxes(QByteArray &pdf, const std::vector<QSizeF> &sizes)
{
    const QByteArray key("/MediaBox [");
    qsizetype from = 0;
    for (const QSizeF &s : sizes) {
        const qsizetype start = pdf.indexOf(key, from);
        if (start < 0) return;
        const qsizetype open = start + key.size();
        const qsizetype close = pdf.indexOf(']', open);
        if (close < 0) return;
        const QList<QByteArray> parts = pdf.mid(open, close - open).simplified().split(' ');
        // Moves on even when this box is left as written, so that the next size meets the next
        // box.
        from = close;
        if (parts.size() != 4) continue;
        const double writtenH = parts[3].toDouble();
        auto num = [](double v) {
            // Four decimals without idle zeros: 595.2800 becomes 595.28 and 842.0000 becomes 842,
            // which saves room in the box.
            QByteArray t = QByteArray::number(v, 'f', 4);
            while (t.contains('.') && (t.endsWith('0') || t.endsWith('.'))) t.chop(1);
            return t;
        };
        // Qt places content from the top of the box it wrote; keep that top edge.
        QByteArray box = "0 " + num(writtenH - s.height()) + ' ' + num(s.width()) + ' ' + num(writtenH);
        // With 842 written and a page 841.89 high, the box runs from 0.11 up to 842. Text longer
        // than the old room leaves the box as it was; shorter text is padded with spaces.
        const qsizetype room = close - open;
        if (box.size() > room) continue;
        box.append(QByteArray(room - box.size(), ' '));
        pdf.replace(open, room, box);
    }
}

} // namespace doc
