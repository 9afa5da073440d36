#pragma once

#include "common/pdf_grok/ware_list/pdf_base.h"

// The social-media picture: the shop's logo and name above up to six ware cards, laid out
// as a one-page PDF and rendered to PNG at 220 dpi.
class SocialExportApi : public PdfBase {
public:
    using PdfBase::PdfBase;
    static QSizeF pageSize(SocialFormat format);
    // The written PNG, or the failure.
    WareListOutcome generateSocialImage(SocialFormat format);
    doc::BlockPtr buildSocialContent(const QSizeF &page);
    // The one page the picture is rendered from.
    doc::Document socialDocument(SocialFormat format);
    // "<base>_post.png" or "<base>_story.png".
    QString outputName(SocialFormat format) const;
};
