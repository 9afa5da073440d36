/*
 * Keeps one invoice print settings record in memory, writes edits of it back to a box, and builds
 * a preview PDF from an order or bill. Until load() has read the record, model_ is empty, edits do
 * nothing and the getters return fallbacks. change() writes at once, while changeSoon() restarts a
 * timer so that a burst of edits ends in one write. Both end in write(), which stops the timer, so
 * an active timer means an edit the box doesn't have yet. Tables pair labels with pointers to
 * members of the record, so the same few methods serve every number and colour.
 */
#include "invoice_settings_editor.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>

#include "common/pdf/font_service.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "services/address.h"

using Fields = InvoiceSettingsEditor::Fields;

InvoiceSettingsEditor::InvoiceSettingsEditor(yurn::Box<InvoicePrintModel> box, FontLister fonts, QObject *parent)
    : QObject(parent), box_(std::move(box)), fontLister_(fonts ? std::move(fonts) : FontLister(&FontService::getAllFonts))
{
    // Restarting a single-shot timer begins the delay again, so the write comes saveDelayMs after
    // the last edit of a burst, not after the first.
    timer_.setSingleShot(true);
    timer_.setInterval(saveDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { write(); });
}

// The page that shows the editor flushes it as it goes out of sight.
InvoiceSettingsEditor::~InvoiceSettingsEditor() = default;

// Returns the error text, or nullopt on success. Neither signal is emitted on an error, so the
// caller has to act on the returned text.
std::optional<QString> InvoiceSettingsEditor::load()
{
    try {
        // A pending write is dropped here, because the record it would save is about to be
        // replaced. Call flush() first to keep it.
        timer_.stop();
        model_ = InvoicePrintSettings::load(box_);
    } catch (const std::exception &e) {
        model_.reset();
        return QString::fromUtf8(e.what());
    }
    fonts_ = fontLister_();
    // The match ignores case but takes the spelling of the list, so the record ends up with an
    // exact key from fonts_, or with fallbackFont if nothing matches.
    QString chosen = fallbackFont;
    for (const QString &key : fonts_) {
        if (key.compare(model_->fontFamily, Qt::CaseInsensitive) == 0) {
            chosen = key;
            break;
        }
    }
    // Writes only when the font really changed, a difference in case included, so an ordinary load
    // leaves the box alone.
    if (chosen != model_->fontFamily) {
        model_->fontFamily = chosen;
        if (std::optional<QString> error = write())
            return error;
    }
    emit fontsChanged();
    emit changed();
    return std::nullopt;
}

// Refreshes the list only. The font in the record is compared with it at the next load().
void InvoiceSettingsEditor::reloadFonts()
{
    fonts_ = fontLister_();
    emit fontsChanged();
}

// Saves the whole record, so edits still waiting from changeSoon() go out with this one. changed()
// follows even a failed write, since the edit stays in memory.
void InvoiceSettingsEditor::change(const std::function<void(Fields &)> &edit)
{
    if (!model_)
        return;
    edit(*model_);
    write();
    emit changed();
}

// Memory and listeners are updated at once; only the box write waits. Meant for rapid input such
// as keystrokes and colour drags.
void InvoiceSettingsEditor::changeSoon(const std::function<void(Fields &)> &edit)
{
    if (!model_)
        return;
    edit(*model_);
    timer_.start();
    emit changed();
}

std::optional<QString> InvoiceSettingsEditor::write()
{
    // Stopped before saving, so the timer can't write the same record a second time.
    timer_.stop();
    if (!model_)
        return std::nullopt;
    try {
        InvoicePrintSettings::save(box_, model_);
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        ErrorHandler::errorManger(parent(), text,
                                  {.showSnackbar = true, .title = QStringLiteral("invoice-print-settings-save-error")});
        return text;
    }
    return std::nullopt;
}

// Does nothing unless a delayed edit is waiting. Otherwise it returns the result of the write, so
// a caller can stop on failure.
std::optional<QString> InvoiceSettingsEditor::flush()
{
    if (!timer_.isActive())
        return std::nullopt;
    return write();
}

// Discards the pending write, then reloads through load(), so the default font is checked against
// the list too and both signals go out. If resetting the box throws, the record in memory stays as
// it was.
std::optional<QString> InvoiceSettingsEditor::reset()
{
    timer_.stop();
    try {
        InvoicePrintSettings::reset(box_);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return load();
}

// An unknown section, or no loaded record, gives an empty text.
QString InvoiceSettingsEditor::summary(int section) const
{
    if (!model_)
        return {};
    switch (section) {
    case 0: return model_->templateName + utils::listSeparator() + optionLabel(pageSizeOptions(), paperKey(model_->pageSize));
    case 1: return decimalText(model_->fontSize) + utils::listSeparator() + optionLabel(orientationOptions(), model_->pageOrientation);
    case 2:
        return model_->watermarkImagePath ? QStringLiteral("واترمارک فعال است") : QStringLiteral("بدون واترمارک");
    default: return {};
    }
}

const InvoiceSettingsEditor::NumberSpec &InvoiceSettingsEditor::spec(Number number)
{
    // Indexed by the enum value, so the rows must stay in the order of the Number enumerators, and
    // a new enumerator needs its row here and a case in numberField().
    static const NumberSpec specs[] = {
        {QStringLiteral("اندازه فونت"), 8, 24, 0.5, true, 12},
        {QStringLiteral("ضخامت خطوط جدول"), 0, 5, 0.5, true, 1},
        {QStringLiteral("حاشیه صفحه (میلی‌متر)"), 0, 50, 5, false, 20},
        {QStringLiteral("شفافیت واترمارک"), 0.1, 1, 0.1, true, 0.3},
    };
    return specs[int(number)];
}

namespace {
// The one mapping from a number to its field, shared by reading and writing so that they can't
// drift apart.
double Fields::*numberField(InvoiceSettingsEditor::Number number)
{
    switch (number) {
    case InvoiceSettingsEditor::Number::fontSize: return &Fields::fontSize;
    case InvoiceSettingsEditor::Number::tableBorderWidth: return &Fields::tableBorderWidth;
    case InvoiceSettingsEditor::Number::pageMargin: return &Fields::pageMargin;
    case InvoiceSettingsEditor::Number::watermarkOpacity: return &Fields::watermarkOpacity;
    }
    return &Fields::fontSize;
}
} // namespace

double InvoiceSettingsEditor::number(Number number) const
{
    return model_ ? (*model_).*numberField(number) : spec(number).fallback;
}

QString InvoiceSettingsEditor::decimalText(double value)
{
    return utils::fieldNumber(value);
}

QString InvoiceSettingsEditor::numberText(Number which) const
{
    return decimalText(number(which));
}

// Returns nullopt for blank or unreadable text and leaves the substitute to the caller:
// typeNumber() takes the fallback, leaveNumber() the minimum.
std::optional<double> InvoiceSettingsEditor::parseNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<double> value = utils::stringToDouble(trimmed);
    // Infinity and NaN are refused here because std::clamp can't bring a NaN into range.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// Doesn't apply the range: typing 12 as the font size passes through 1, which is below the minimum
// of 8. leaveNumber() clamps once the input is finished.
void InvoiceSettingsEditor::typeNumber(Number which, const QString &text, bool typing)
{
    const double value = parseNumber(text).value_or(spec(which).fallback);
    const auto apply = typing ? &InvoiceSettingsEditor::changeSoon : &InvoiceSettingsEditor::change;
    (this->*apply)([&](Fields &f) { f.*numberField(which) = value; });
}

// Clamps, saves at once and returns the text for the field. For the font size, 30 becomes 24 and
// an empty text becomes 8.
QString InvoiceSettingsEditor::leaveNumber(Number which, const QString &text)
{
    const NumberSpec &s = spec(which);
    double value = parseNumber(text).value_or(s.min);
    value = std::clamp(value, s.min, s.max);
    change([&](Fields &f) { f.*numberField(which) = value; });
    // Rounding affects only the returned text; the value is already stored.
    if (!s.decimals)
        return utils::showCount(qint64(std::llround(value)));
    return decimalText(value);
}

// No label is repeated here or in financeChips(), which matters because the page looks a chip up
// by its label.
const QList<InvoiceSettingsEditor::Chip> &InvoiceSettingsEditor::mainChips()
{
    static const QList<Chip> chips{
        {QStringLiteral("نمایش هدر"), &Fields::showHeader},
        {QStringLiteral("نمایش فوتر"), &Fields::showFooter},
        {QStringLiteral("اطلاعات مشتری"), &Fields::showCustomerInfo},
        {QStringLiteral("شماره فاکتور"), &Fields::showInvoiceNumber},
        {QStringLiteral("تاریخ فاکتور"), &Fields::showInvoiceDate},
        {QStringLiteral("تاریخ تسویه"), &Fields::showDueDate},
        {QStringLiteral("شماره تماس"), &Fields::showPhone},
        {QStringLiteral("توضیحات کالا"), &Fields::showDescription},
        {QStringLiteral("توضیحات خود فاکتور"), &Fields::showInvoiceDescription},
        {QStringLiteral("نمایش تصویر هدر"), &Fields::showHeaderImage},
        {QStringLiteral("نمایش تصویر پس‌زمینه"), &Fields::showBackgroundImage},
        {QStringLiteral("نمایش لوگو"), &Fields::showShopLogo},
    };
    return chips;
}

const QList<InvoiceSettingsEditor::Chip> &InvoiceSettingsEditor::financeChips()
{
    static const QList<Chip> chips{
        {QStringLiteral("قیمت واحد"), &Fields::showUnitPrice},
        {QStringLiteral("امضا"), &Fields::showSignature},
        {QStringLiteral("مهر"), &Fields::showStamp},
        {QStringLiteral("قیمت کل"), &Fields::showTotalPrice},
        {QStringLiteral("تخفیف"), &Fields::showDiscount},
        {QStringLiteral("درصد تخفیف"), &Fields::showDiscountPercent},
        {QStringLiteral("مبلغ تخفیف"), &Fields::showDiscountAmount},
        {QStringLiteral("مبلغ بعد از تخفیف"), &Fields::showAfterDiscount},
        {QStringLiteral("مالیات"), &Fields::showTax},
        {QStringLiteral("مبلغ پرداخت‌شده"), &Fields::showPaidAmount},
        {QStringLiteral("مبلغ به حروف"), &Fields::showPayableInWords},
    };
    return chips;
}

// Value and label are the same text here, so rewording a label also changes the value, and records
// holding the old one stop matching.
const QList<InvoiceSettingsEditor::Option> &InvoiceSettingsEditor::templateOptions()
{
    static const QList<Option> options{{QStringLiteral("کلاسیک"), QStringLiteral("کلاسیک")},
                                       {QStringLiteral("مینیمال"), QStringLiteral("مینیمال")},
                                       {QStringLiteral("مدرن"), QStringLiteral("مدرن")}};
    return options;
}

// paperKey() falls back to p80mm, so that entry has to stay in the list.
const QList<InvoiceSettingsEditor::Option> &InvoiceSettingsEditor::pageSizeOptions()
{
    static const QList<Option> options{{QStringLiteral("p80mm"), QStringLiteral("رول ۸۰ میلی‌متر")},
                                       {QStringLiteral("p72mm"), QStringLiteral("رول ۷۲ میلی‌متر")},
                                       {QStringLiteral("p57mm"), QStringLiteral("رول ۵۷ میلی‌متر")},
                                       {QStringLiteral("pA4"), QStringLiteral("A4")},
                                       {QStringLiteral("pA5"), QStringLiteral("A5")}};
    return options;
}

const QList<InvoiceSettingsEditor::Option> &InvoiceSettingsEditor::orientationOptions()
{
    static const QList<Option> options{{QStringLiteral("portrait"), QStringLiteral("عمودی")},
                                       {QStringLiteral("landscape"), QStringLiteral("افقی")}};
    return options;
}

const QList<InvoiceSettingsEditor::Option> &InvoiceSettingsEditor::alignmentOptions()
{
    static const QList<Option> options{{QStringLiteral("right"), QStringLiteral("راست‌چین")},
                                       {QStringLiteral("left"), QStringLiteral("چپ‌چین")},
                                       {QStringLiteral("center"), QStringLiteral("وسط‌چین")}};
    return options;
}

// Maps a size missing from the list to p80mm for display, without changing the record.
QString InvoiceSettingsEditor::paperKey(const QString &pageSize)
{
    for (const Option &o : pageSizeOptions())
        if (o.value == pageSize)
            return pageSize;
    return QStringLiteral("p80mm");
}

// An unlisted value is returned as it is, so the user sees the raw value instead of a blank.
QString InvoiceSettingsEditor::optionLabel(const QList<Option> &options, const QString &value)
{
    for (const Option &o : options)
        if (o.value == value)
            return o.label;
    return value;
}

// Each slot sets exactly one of its two member pointers: the first for a colour that may be unset,
// the second for one that always has a value. These four may all be unset.
const QList<InvoiceSettingsEditor::ColourSlot> &InvoiceSettingsEditor::textColourSlots()
{
    static const QString automatic = QStringLiteral("خودکار");
    static const QList<ColourSlot> list{
        {QStringLiteral("متن هدر فاکتور"), &Fields::headerFontColor, nullptr, automatic},
        {QStringLiteral("متن جدول"), &Fields::bodyFontColor, nullptr, automatic},
        {QStringLiteral("متن هدر جدول"), &Fields::tableHeaderFontColor, nullptr, automatic},
        {QStringLiteral("متن بخش پایین"), &Fields::footerFontColor, nullptr, automatic},
    };
    return list;
}

// The table border is the only slot with a fixed colour, so its nullable pointer is null and its
// last text is empty.
const QList<InvoiceSettingsEditor::ColourSlot> &InvoiceSettingsEditor::backgroundColourSlots()
{
    static const QList<ColourSlot> list{
        {QStringLiteral("پس‌زمینه هدر"), &Fields::headerBackgroundColor, nullptr, QStringLiteral("شفاف")},
        {QStringLiteral("پس‌زمینه بخش پایین"), &Fields::footerBackgroundColor, nullptr, QStringLiteral("شفاف")},
        {QStringLiteral("پس‌زمینه هدر جدول"), &Fields::tableHeaderColor, nullptr, QStringLiteral("پیش‌فرض قالب")},
        {QStringLiteral("پس‌زمینه سطرها"), &Fields::tableRowColor, nullptr, QStringLiteral("پیش‌فرض قالب")},
        {QStringLiteral("رنگ سطرهای یکی‌درمیان"), &Fields::tableAlternateRowColor, nullptr, QStringLiteral("خودکار")},
        {QStringLiteral("خطوط جدول"), nullptr, &Fields::tableBorderColor, QString()},
    };
    return list;
}

// nullopt means either that no record is loaded or that the colour is unset.
std::optional<std::int64_t> InvoiceSettingsEditor::colour(const ColourSlot &slot) const
{
    if (!model_)
        return std::nullopt;
    // Has to be tested first, since a fixed slot's nullable pointer is null and must not be
    // dereferenced.
    if (slot.fixed)
        return (*model_).*slot.fixed;
    return (*model_).*slot.nullable;
}

// nullopt clears a nullable colour but leaves a fixed one unchanged. Dragging delays the box
// write; a final choice is written at once.
void InvoiceSettingsEditor::setColour(const ColourSlot &slot, std::optional<std::int64_t> argb, bool dragging)
{
    const auto apply = dragging ? &InvoiceSettingsEditor::changeSoon : &InvoiceSettingsEditor::change;
    (this->*apply)([&](Fields &f) {
        if (slot.fixed) {
            if (argb)
                f.*slot.fixed = *argb;
        } else {
            f.*slot.nullable = argb;
        }
    });
}

// Converts an order and copies a bill; a source holding neither gives nullopt.
std::optional<Bill> InvoiceSettingsEditor::resolvedBill(const Source &source)
{
    if (const Order *order = std::get_if<Order>(&source))
        return order->toBill();
    if (const Bill *bill = std::get_if<Bill>(&source))
        return *bill;
    return std::nullopt;
}

// Returns either the path of the written file or an error text. A missing bill is only returned,
// while later failures are also reported through ErrorHandler.
InvoiceSettingsEditor::Preview InvoiceSettingsEditor::previewFile(const Source &source, const PdfBuilder &build,
                                                                  const QString &folder, QObject *context)
{
    const std::optional<Bill> bill = resolvedBill(source);
    if (!bill)
        return {std::nullopt, noBillForPreview};
    auto fail = [context](const QString &text) {
        ErrorHandler::errorManger(context, text, {.showSnackbar = true, .title = previewErrorTitle});
        return Preview{std::nullopt, text};
    };
    // build receives the bill but not the settings, so pending edits must reach the box before a
    // builder that reads them there runs.
    if (std::optional<QString> error = flush())
        return fail(*error);
    if (!build)
        return fail(QStringLiteral("ساخت فاکتور در دسترس نیست"));
    QByteArray pdf;
    try {
        pdf = build(*bill);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // An empty result counts as a failure, so it can't replace an earlier preview with an empty
    // file.
    if (pdf.isEmpty())
        return fail(QStringLiteral("فاکتور ساخته نشد"));
    const QString path = QDir(folder).filePath(previewFileName);
    // QSaveFile doesn't create folders. If this fails, open() fails below and the error is
    // reported there.
    QDir().mkpath(folder);
    // QSaveFile replaces the target only on commit(), so a failed or short write leaves the
    // previous preview intact. The file name is fixed, so each success overwrites the last preview
    // in that folder.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        return fail(QStringLiteral("فایل پیش‌نمایش نوشته نشد: ") + path);
    return {path, QString()};
}
