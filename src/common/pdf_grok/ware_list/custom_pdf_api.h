#pragma once

#include "common/pdf_grok/ware_list/pdf_base.h"

// The price table: one row per ware, one column per field switched on.
class CustomPdfApi : public PdfBase {
public:
    CustomPdfApi(const WareListContext &context, QList<Ware> wares);
    WareListOutcome generateCustomWareList();
    doc::BlockPtr customList();
    doc::Document customListSeparated();
    // Header texts and cell texts in logical order (row number first).
    QStringList headers() const;
    QList<QStringList> rowData(const QList<int> &indexes) const;
    doc::BlockPtr createTable(const QList<int> &indexes) const;

private:
    QStringList saleLabels_;
};
