#pragma once

#include "common/pdf_grok/ware_list/pdf_base.h"

// The full-page catalogue: one page per ware with a large picture, texts, specification
// chips and prices.
class CatalogFullPagePdfApi : public PdfBase {
public:
    CatalogFullPagePdfApi(const WareListContext &context, QList<Ware> wares);
    WareListOutcome generateCatalogFullPage();
    // The body of one ware's page; the picture at most `pictureHeight` high.
    doc::BlockPtr fullPageTile(const Ware &ware, double pictureHeight) const;
    bool hasSpecs() const;

private:
    doc::BlockPtr specChip(const QString &label, const QString &value) const;
    doc::BlockPtr textPart(const Ware &ware) const;
    QStringList saleLabels_;
};

// The picture gallery: framed pictures of one size in one to three columns.
class ImagesOnlyPdfApi : public PdfBase {
public:
    using PdfBase::PdfBase;
    WareListOutcome generateImagesOnly();
    doc::Document imagesOnlySeparated();
    doc::BlockPtr buildGrid(const QList<int> &indexes) const;
    doc::BlockPtr imageTile(const Ware &ware) const;
    int columns() const;
    double tileWidthMm() const;
    double tileHeightMm() const;
};

// The label sheet: small framed labels with name, price and the serial as Code 128.
class TicketPdfApi : public PdfBase {
public:
    using PdfBase::PdfBase;
    WareListOutcome generateTicketWareList();
    doc::BlockPtr ticketTypeList();
    doc::BlockPtr ticket(const Ware &ware);
};
