#pragma once

#include "common/pdf_grok/ware_list/pdf_base.h"

// The grid catalogue: framed tiles with texts and price on one side and a square picture.
class CatalogPdfApi : public PdfBase {
public:
    using PdfBase::PdfBase;
    WareListOutcome generateCatalog();
    doc::BlockPtr catalogType();
    doc::Document catalogTypeSeparated();
    doc::BlockPtr catalogTile(const Ware &ware) const;
};

// The list catalogue: full-width rows with texts, up to three prices, a large picture and
// a strip of gallery thumbnails.
class Catalog2PdfApi : public PdfBase {
public:
    Catalog2PdfApi(const WareListContext &context, QList<Ware> wares);
    WareListOutcome generateCatalog2();
    doc::BlockPtr catalogType2();
    doc::Document catalog2TypeSeparated();
    doc::BlockPtr catalog2Tile(const Ware &ware) const;

private:
    QStringList saleLabels_;
};

// The card catalogue: upright cards with a round or rounded picture on top.
class Catalog3PdfApi : public PdfBase {
public:
    using PdfBase::PdfBase;
    std::optional<QColor> tableBackgroundColor() const override; // the cards' own colour
    WareListOutcome generateCatalog3();
    doc::BlockPtr catalogType();
    doc::Document catalogTypeSeparated();
    doc::BlockPtr catalogTile(const Ware &ware) const;
};

// The gallery pictures of a ware that are not its main picture and exist, in order.
QStringList galleryFiles(const PdfBase &base, const Ware &ware);
