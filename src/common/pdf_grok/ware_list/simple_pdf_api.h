#pragma once

#include "common/pdf_grok/ware_list/pdf_base.h"

// The plain price list: name and price tiles, category by category.
class SimplePdfApi : public PdfBase {
public:
    using PdfBase::PdfBase;
    WareListOutcome generateSimpleWareList();
    doc::BlockPtr simpleList();
};
