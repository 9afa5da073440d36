#pragma once

#include "common/pdf_grok/ware_list/pdf_base.h"

// The modern price table: coloured header, alternating rows, rounded frame and thumbnails.
class ModernCustomPdfApi : public PdfBase {
public:
    ModernCustomPdfApi(const WareListContext &context, QList<Ware> wares);
    WareListOutcome generateModernCustom();
    doc::BlockPtr modernCustomList();
    doc::Document modernCustomListSeparated();
    doc::BlockPtr buildTable(const QList<int> &indexes) const;
    // The shown column keys, in logical order, and as they stand from the left edge.
    QStringList keys() const;
    QStringList orderedKeys() const;
    QString headerLabel(const QString &key) const;

private:
    doc::BlockPtr cellFor(const QString &key, int index) const;
    QStringList saleLabels_;
};
