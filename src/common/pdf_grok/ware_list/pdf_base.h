#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "common/pdf/doc_document.h"
#include "common/pdf/doc_table.h"
#include "common/pdf_grok/ware_list/ware_list_export.h"

// What every ware-list document shares: fonts, page set-up, title block, footer, category
// pills, price texts and chips, picture loading and the writing of the file. Each template
// derives from it and adds its own entry. A generator lives for one export.
class PdfBase {
public:
    PdfBase(const WareListContext &context, QList<Ware> wares);
    virtual ~PdfBase() = default;

    // Settings read through the frame.
    Qt::LayoutDirection textDirection() const;
    bool isLandscape() const;
    doc::Fit imageFit() const;
    std::optional<QColor> backgroundColor() const;
    std::optional<QColor> alternateRowColor() const;
    QSizeF pageSizeType() const; // oriented
    double margin() const;
    double textScale() const { return settings_.textScale; }
    bool show(const QString &key) const; // showMap entry exactly true
    virtual QColor tableBorderColor() const;
    virtual std::optional<QColor> tableBackgroundColor() const;

    // Prices.
    QString currency() const;
    QString secondaryCurrency() const;
    // The alternative currency is printed: the shop uses it, the settings ask for it and a
    // positive rate for it is known (the same number under another currency is a wrong price).
    bool hasSecondary() const;
    double convertedPrice(double amount) const;
    QString priceText(double amount) const;
    doc::BlockPtr priceLines(double amount, bool bright, double size) const;
    doc::BlockPtr priceHolder(const Ware &ware) const;
    doc::BlockPtr priceHolder2(const QString &label, std::optional<double> amount, bool isBright = false) const;

    // Blocks of the frame.
    doc::BlockPtr buildTitle();
    doc::BlockPtr buildFooter(int page = 0, int count = 0) const; // page 0: no page number
    doc::BlockPtr buildSimpleText(const QString &label, const QString &value) const;
    // The heading of the wares that have no category.
    static QString uncategorisedTitle();
    doc::BlockPtr categoryHeader(const QString &name);
    std::optional<QImage> categoryImage(const QString &name);

    // A stored picture path as a file to open: none for none or empty, a path with a
    // separator unchanged, a bare name inside the item-image folder.
    std::optional<QString> getImagePath(const std::optional<QString> &path) const;
    // The resolved file of a ware's picture when it exists.
    std::optional<QString> existingImage(const std::optional<QString> &path) const;
    // A picture box of the given size: the file decoded when the page is painted, scaled to
    // about 200 dpi; an unreadable file shows `fallback` (placeholder or grey) and warns.
    enum class Missing { placeholder, grey, none };
    doc::BlockPtr picture(const std::optional<QString> &file, double width, double height, doc::Fit fit,
                          doc::ClipShape clip = doc::ClipShape::none, double radius = 0,
                          Missing missing = Missing::placeholder, const QString &owner = QString()) const;
    // The project's placeholder picture.
    static QImage placeholderImage(int side = 256);

    // Text styles: sizes scaled by textScale unless fixed.
    doc::TextStyle style(double base, bool bold = false, const QColor &color = Qt::black) const;
    doc::TextStyle fixedStyle(double size, bool bold = false, const QColor &color = Qt::black) const;
    doc::BlockPtr label(const QString &text, double base, bool bold, const QColor &color, int maxLines = 0,
                        Qt::Alignment align = {}) const;

    doc::PageTheme customPageTheme() const;
    doc::PageBuilder footerBuilder(bool withPage) const; // empty when no footer
    doc::Flow pageFlow(std::vector<doc::BlockPtr> body, bool footerWithPage = true, bool footerOnlyWithShowFooter = false);
    // The wares by category, in the order in which each category first occurs; each entry
    // keeps the wares' indexes in the whole list.
    struct Group {
        QString category;
        QList<int> indexes;
    };
    QList<Group> groups() const;
    // The grouped document: one flow, or one per group with separatePagesForGroups.
    using GroupItems = std::function<std::vector<doc::BlockPtr>(const Group &)>;
    doc::Document groupedDocument(const GroupItems &items, bool footerWithPage = true,
                                  bool footerOnlyWithShowFooter = false, bool pillOwnLine = true);

    // Writes the document: the content in one flow under the title block, or the given
    // document; a cover (image or PDF) in front; `fileName` or the default name.
    WareListOutcome generatePdf(const QString &defaultName, doc::BlockPtr content,
                                std::optional<doc::Document> document = std::nullopt);

    const QStringList &warnings() const { return *warnings_; }
    void warn(const QString &text) const { warnings_->append(text); }
    const QList<Ware> &wares() const { return wares_; }
    const PrintSettingsFields &settings() const { return settings_; }
    const WareListContext &context() const { return context_; }

    // A name safe to stand in a file name: "/", "\", ":", control characters become "-",
    // leading dots go; empty gives `fallback`.
    static QString safeFileName(const QString &name, const QString &fallback);
    // The output file name of a template: fileName + ".pdf" or the default.
    QString outputName(const QString &defaultName) const;

    static constexpr double mm = doc::mm;

protected:
    WareListContext context_;
    QList<Ware> wares_;
    const PrintSettingsFields &settings_;
    std::shared_ptr<QStringList> warnings_;
    QMap<QString, std::optional<QImage>> imageCache_;
    QString family_;
    QString fallback_;
    doc::BlockPtr title_;

private:
    void loadFonts();
    void addCover(doc::Document &document);
};

// Persian digits for the Latin ones of a text.
QString persianDigits(const QString &text);
