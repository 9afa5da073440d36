#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "box/box.h"
#include "models/bill.h"
#include "models/invoice_print_model.h"
#include "models/order.h"

// The logic of the invoice print settings page, without widgets: the record being edited,
// what each control shows and stores, and the preview's steps.
//
// Every change goes into the box's own record at once, so documents drawn meanwhile see
// it, and a discrete choice (a chip, an option, a picture, a colour picked) is written to
// the box at once too. Only a run of changes (typing a number, dragging a colour slider)
// is coalesced: one write after 300 ms without a further change; flush() writes what is
// pending at once (when the drag ends or the field is left, before a preview, a reset
// and on closing).
class InvoiceSettingsEditor : public QObject {
    Q_OBJECT
public:
    using Fields = InvoicePrintModelFields;
    using FontLister = std::function<QStringList()>;
    using PdfBuilder = std::function<QByteArray(const Bill &bill)>;

    static constexpr int saveDelayMs = 300;
    static inline const QString fallbackFont = QStringLiteral("mitra");
    static inline const QString noBillForPreview =
        QStringLiteral("برای پیش‌نمایش، صفحه را از داخل یک فاکتور یا سفارش باز کنید.");
    static inline const QString previewErrorTitle = QStringLiteral("invoice-print-settings-preview-error");
    static inline const QString resetDone = QStringLiteral("تنظیمات به حالت پیش‌فرض بازگشت");
    static inline const QString saved = QStringLiteral("تنظیمات چاپ ذخیره شد");
    static inline const QString previewFileName = QStringLiteral("invoice-preview.pdf");

    // `fonts` lists the font keys offered (custom fonts first); the font service's list by
    // default.
    explicit InvoiceSettingsEditor(yurn::Box<InvoicePrintModel> box, FontLister fonts = {},
                                   QObject *parent = nullptr);
    ~InvoiceSettingsEditor() override;

    // Loads the record (storing the default one when there is none) and the font list,
    // puts a font that is not offered back to "mitra" (matching case-insensitively
    // first) and stores that at once. Gives the failure's text, or none.
    std::optional<QString> load();
    bool loaded() const { return model_ != nullptr; }

    Fields &fields() { return *model_; }
    const Fields &fields() const { return *model_; }
    std::shared_ptr<InvoicePrintModel> record() const { return model_; }

    const QStringList &fonts() const { return fonts_; }
    void reloadFonts();

    // Applies a change to the record and writes it at once.
    void change(const std::function<void(Fields &)> &edit);
    // Applies one change of a run (typing, dragging) and schedules its write.
    void changeSoon(const std::function<void(Fields &)> &edit);
    // Writes a pending change now. Gives the failure's text, or none; a failure is also
    // reported through the error handler.
    std::optional<QString> flush();
    bool hasPendingWrite() const { return timer_.isActive(); }
    // Puts the default record in place of the stored one and loads again.
    std::optional<QString> reset();

    // The summaries the closed sections show.
    QString summary(int section) const;

    // The four number fields.
    enum class Number { fontSize, tableBorderWidth, pageMargin, watermarkOpacity };
    struct NumberSpec {
        QString label;
        double min;
        double max;
        double step;
        bool decimals;
        double fallback;
    };
    static const NumberSpec &spec(Number number);
    double number(Number number) const;
    // The text a number field starts with ("12.0" for 12).
    QString numberText(Number number) const;
    // A typed text: stored as the number it reads (Latin or Persian digits), or as the
    // field's default when it reads as none. `typing`: one keystroke of a run (written
    // once the run pauses or the field is left); otherwise (an arrow's step) at once.
    void typeNumber(Number number, const QString &text, bool typing = true);
    // Leaving the field: a text that is no number becomes the lower bound, a number
    // outside the bounds the nearest bound; that is stored and its text given back.
    QString leaveNumber(Number number, const QString &text);
    static std::optional<double> parseNumber(const QString &text);
    static QString decimalText(double value);

    // Chips, option lists and colour slots the page shows.
    struct Chip {
        QString label;
        bool Fields::*field;
    };
    static const QList<Chip> &mainChips();
    static const QList<Chip> &financeChips();

    struct Option {
        QString value;
        QString label;
    };
    static const QList<Option> &templateOptions();
    static const QList<Option> &pageSizeOptions();
    static const QList<Option> &orientationOptions();
    static const QList<Option> &alignmentOptions();
    // The label of a value among options, or the value itself when it is not one of them.
    static QString optionLabel(const QList<Option> &options, const QString &value);
    // The paper a page-size value prints on, as one of pageSizeOptions' values: any
    // other value (a record nobody has edited holds "a4") prints on the 80 mm roll.
    static QString paperKey(const QString &pageSize);

    struct ColourSlot {
        QString label;
        std::optional<std::int64_t> Fields::*nullable = nullptr;
        std::int64_t Fields::*fixed = nullptr;
        QString clearLabel; // empty when the slot cannot be cleared
    };
    static const QList<ColourSlot> &textColourSlots();
    static const QList<ColourSlot> &backgroundColourSlots();
    std::optional<std::int64_t> colour(const ColourSlot &slot) const;
    // `dragging`: the colour comes from a slider still being dragged (written once the
    // drag ends, through flush()).
    void setColour(const ColourSlot &slot, std::optional<std::int64_t> argb, bool dragging = false);

    // The preview: the bill whose invoice it shows (an order's bill, a bill, or none).
    using Source = std::variant<std::monostate, Order, Bill>;
    static std::optional<Bill> resolvedBill(const Source &source);
    // Writes pending changes, builds the invoice and writes it to `folder`/
    // "invoice-preview.pdf". Gives the file's path, or the text to show: the hint when
    // there is no bill, or the failure's text (also reported under the preview's title).
    struct Preview {
        std::optional<QString> path;
        QString message;
    };
    Preview previewFile(const Source &source, const PdfBuilder &build,
                                               const QString &folder, QObject *context);

signals:
    void changed();
    void fontsChanged();

private:
    std::optional<QString> write();

    yurn::Box<InvoicePrintModel> box_;
    FontLister fontLister_;
    std::shared_ptr<InvoicePrintModel> model_;
    QStringList fonts_;
    QTimer timer_;
};
