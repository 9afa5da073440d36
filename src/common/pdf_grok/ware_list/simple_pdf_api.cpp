/*
 * Builds the plain list as one flat sequence of blocks, each category heading followed by the
 * tiles of its wares, and hands it to the shared generatePdf to be written. Since a single Wrap
 * lays out headings and tiles together, their order in the sequence is what ties a tile to its
 * category.
 */
#include "common/pdf_grok/ware_list/simple_pdf_api.h"

#include "constants/bidi_text.h"

using namespace doc;

WareListOutcome SimplePdfApi::generateSimpleWareList()
{
    return generatePdf(QStringLiteral("simple_ware_list.pdf"), simpleList());
}

BlockPtr SimplePdfApi::simpleList()
{
    // Wares of one category always print together, in the order of the category's first ware.
    const bool bright = settings_.useBrightText;
    std::vector<BlockPtr> items;
    for (const Group &g : groups()) {
        items.push_back(categoryHeader(g.category));
        for (int i : g.indexes) {
            // Group indexes count through the whole ware list, not within the group.
            const Ware &w = wares_[i];
            auto r = row({label(BidiText::isolateLines(w.wareName), 14, true, bright ? Qt::white : Qt::black, 4), priceLines(w.saleConverted(), bright, 12)},
                         {1, 0});
            r->main(MainAlign::spaceBetween).direction(textDirection()).spacing(4);
            auto tile = box(r);
            // A tile narrows to the printable width on small pages: a page 200 wide with margin 20
            // gives 160, while one 595 wide keeps 238.11.
            tile->fixedSize(std::min(238.11023622047247, pageSizeType().width() - 2 * margin()), 0)
                .padding(QMarginsF(5.669291338582678, 5.669291338582678, 5.669291338582678, 5.669291338582678))
                .border(Border{tableBorderColor(), 0.5});
            if (auto bg = tableBackgroundColor()) tile->fill(*bg);
            items.push_back(tile);
        }
    }
    auto wrap = std::make_shared<Wrap>(std::move(items));
    wrap->direction(textDirection()).main(MainAlign::start);
    return wrap;
}
