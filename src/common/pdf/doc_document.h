#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include "common/pdf/doc_blocks.h"

namespace doc {

// 1 mm in points.
inline constexpr double mm = 2.834645669291339;

// Builds a block for one page, given its number (from 1) and the count of pages of the flow.
using PageBuilder = std::function<BlockPtr(int page, int count)>;

struct PageTheme {
    QSizeF size;          // in points; a single-page flow takes the height of its content
    QMarginsF margins;
    PageBuilder background; // laid out across the whole page, margins ignored, under the content
    PageBuilder foreground; // the same, over the content
};

// A run of pages sharing one theme: pages that follow one another as the content needs,
// with a header and a footer on every page, or a single page as tall as its content.
struct Flow {
    PageTheme theme;
    bool singlePage = false;
    std::vector<BlockPtr> body;
    PageBuilder header;
    PageBuilder footer;

    static Flow multiPage(PageTheme theme, std::vector<BlockPtr> body, PageBuilder header = {}, PageBuilder footer = {})
    {
        return Flow{std::move(theme), false, std::move(body), std::move(header), std::move(footer)};
    }
    static Flow onePage(PageTheme theme, std::vector<BlockPtr> body, PageBuilder header = {}, PageBuilder footer = {})
    {
        return Flow{std::move(theme), true, std::move(body), std::move(header), std::move(footer)};
    }
};

// One laid-out page: what stands where.
struct Page {
    QSizeF size;
    struct Placed {
        BlockPtr block;
        QPointF at;
    };
    std::vector<Placed> under;   // background
    std::vector<Placed> content; // header, body, footer
    std::vector<Placed> over;    // foreground
};

class Document {
public:
    std::vector<Flow> flows;

    // Lays every flow out into pages. The page count of a flow is known to its header and
    // footer builders: the pages are laid out again when it changes.
    std::vector<Page> layoutPages();
    static void paintPage(QPainter &p, const Page &page);

    // The document as PDF bytes; each page box has the exact size of its page. Empty with
    // `error` set when it cannot be written.
    QByteArray toPdf(QString *error = nullptr);
    // Every page as a picture, `scale` pixels per unit, on a white ground.
    QList<QImage> toImages(double scale = 1.0, const QColor &ground = Qt::white);

private:
    std::vector<Page> layoutFlow(Flow &flow, int countGuess);
};

// Writes the exact page sizes into the page boxes of a PDF that QPdfWriter wrote with
// whole points; each box keeps its length, so the cross-reference offsets stay valid.
void fixMediaBoxes(QByteArray &pdf, const std::vector<QSizeF> &sizes);

} // namespace doc
