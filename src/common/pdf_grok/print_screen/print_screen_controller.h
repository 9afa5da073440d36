#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "box/box.h"
#include "common/pdf_grok/ware_list/ware_list_export.h"
#include "models/print_settings.h"
#include "models/shop.h"
#include "models/ware.h"

// The logic of the ware-list screen, without widgets: the settings record being edited
// with its four typed values, the chosen categories and tags, the order of the printed
// wares, what every option control shows and stores, the summaries of the sections and the
// output actions (open, copy into a folder, preview, social pictures).
//
// Every change goes into the record at once. Box writes of discrete choices happen at
// once; typed values and dragged sliders write at most every 300 ms, and flush() writes
// what is pending (on release, focus loss and leaving).
class PrintScreenController : public QObject {
    Q_OBJECT
public:
    using Fields = PrintSettingsFields;
    using PdfGenerator = std::function<WareListOutcome(const WareListContext &, const QList<Ware> &)>;
    using SocialGenerator =
        std::function<WareListOutcome(const WareListContext &, const QList<Ware> &, SocialFormat)>;
    using FontLister = std::function<QStringList()>;
    // Asks for a folder; calls back with it, or none when cancelled.
    using FolderChooser = std::function<void(std::function<void(std::optional<QString>)>)>;

    static constexpr int saveDelayMs = 300;
    static inline const QString selectedGroup = QStringLiteral("selected");
    static inline const QString allGroup = QStringLiteral("همه");
    static inline const QString defaultSortLabel = QStringLiteral("تاریخ ویرایش");
    static inline const QString pdfErrorTitle = QStringLiteral("خطا در تولید فایل PDF");
    static inline const QString saveErrorTitle = QStringLiteral("خطا در ذخیره تنظیمات چاپ");
    static inline const QString noWaresText = QStringLiteral("با این فیلترها هیچ کالایی برای چاپ نمانده است");
    static inline const QString socialFailedText = QStringLiteral(
        "ساخت تصویر خروجی انجام نشد؛ لطفاً از نصب بودن بخش چاپ و ساخت تصویر سیستم مطمئن شوید");
    static inline const QString copyFailedTitle = QStringLiteral("خطا در کپی فایل PDF");
    static inline const QString customSortApplied = QStringLiteral("ترتیب مرتب\u200cسازی اعمال شد");
    static const QStringList &builtInFonts();
    static const QStringList &pageSizes();
    static const QStringList &sortKeys();
    static const QStringList &textDirs();

    PrintScreenController(QList<Ware> wares, QString subGroup, QObject *parent = nullptr);
    ~PrintScreenController() override;

    // Reads the shop record and the settings (a default record, not stored, when there is
    // none), fills the typed values from them and lists the fonts. Gives the failure's text.
    std::optional<QString> load();
    void setFontLister(FontLister lister) { fontLister_ = std::move(lister); }
    void reloadFonts();

    const QList<Ware> &wares() const { return wares_; }
    const QString &subGroup() const { return subGroup_; }
    bool isSelection() const { return subGroup_ == selectedGroup; }
    const Fields &settings() const { return *settings_; }
    std::shared_ptr<PrintSettings> record() const { return settings_; }
    const ShopFields &shop() const { return shop_; }
    // The fonts offered: the listed ones, or the thirteen built-in names while none is listed.
    QStringList fonts() const;

    // Applies a discrete change and stores the record at once.
    void change(const std::function<void(Fields &)> &edit);
    // Applies a change and stores it at most every 300 ms.
    void changeCoalesced(const std::function<void(Fields &)> &edit);
    // Writes what is pending now; gives the failure's text, or none.
    std::optional<QString> flush();
    bool hasPendingWrite() const { return timer_.isActive(); }
    // The number of box writes made so far (for the coalescing).
    int writeCount() const { return writes_; }

    // The four values held as text while the screen is open.
    enum class Holder { textScale, fileName, height, width };
    QString holder(Holder which) const { return holders_[int(which)]; }
    void setHolder(Holder which, const QString &text); // coalesced store
    // Copies the holders into the record: text scale or 1, file name, height and width or 0.
    void commitHolders();

    // Sliders: the value they show (from the holder, clamped) and the text they write.
    struct SliderSpec {
        double min;
        double max;
        int divisions;
        int decimals;
        QString suffix;
    };
    static const SliderSpec &sliderSpec(Holder which);
    double sliderValue(Holder which) const;
    // Snaps to the slider's steps and bounds and writes the holder (coalesced).
    void slide(Holder which, double value);
    static QString sliderLabel(Holder which, double value);

    // Reset: the default record with empty holders and the text scale "1.0", stored.
    void reset();

    // Categories and tags chosen on the screen; never stored.
    const QStringList &selectedCategories() const { return categories_; }
    void setSelectedCategories(const QStringList &c);
    const QStringList &selectedTags() const { return tags_; }
    void setSelectedTags(const QStringList &t);
    static QStringList toggledTag(const QStringList &selected, const QString &tag);
    // Every tag of the stored items, then of the raw wares, each once.
    static QStringList allTags();

    // The sort key shown (the stored one, or the default label) and its choice.
    QString sortLabel() const;
    void setSortKey(const QString &key);
    // The wares as filters and sort leave them (not grouped).
    QList<Ware> filteredWares() const;
    // The wares as they are printed: grouped by category when the settings say so.
    QList<Ware> outputWares() const;
    static QList<Ware> orderWares(const QList<Ware> &wares, const QString &sortKey, bool invert,
                                  const QStringList &tags);

    // Texts of the screen.
    QString bannerText() const;
    QString selectionSummary() const;
    std::optional<QString> summary(int section) const;

    // Quick chips.
    QString orientationLabel() const;
    bool isLandscape() const;
    void toggleOrientation();
    QString imageFitLabel() const;
    bool isCoverFit() const;
    void toggleImageFit();
    bool pageNumbersOn() const;
    void togglePageNumbers();

    // Field chips of section 2.
    struct FieldChip {
        int row;
        QString label;
        QString key;     // the showMap key, or the field name of rows 3 and 4
        QString iconKey; // the key of its icon
        bool on;
    };
    QList<FieldChip> fieldChips() const;
    void toggleFieldChip(int row);
    void setActiveFields(std::optional<OrderedMap<QString, bool>> fields) { activeFields_ = std::move(fields); }

    // Segmented choices: -1 when the stored value is none of the positions.
    int textDirIndex() const;
    void setTextDirIndex(int position);
    int imageFitIndex() const { return isCoverFit() ? 0 : 1; }
    void setImageFitIndex(int position);
    int imagesOnlyColumnsIndex() const;
    void setImagesOnlyColumnsIndex(int position);

    // Colour slots of section 5.
    enum class Colour { background, alternateRow, border, itemBackground };
    std::optional<std::int64_t> colour(Colour slot) const;
    void setColour(Colour slot, std::optional<std::int64_t> argb);

    // Column widths of section 6.
    static constexpr int columnCount = 9;
    QString columnText(int index) const;
    void typeColumn(int index, const QString &text);

    // Numbers written with one decimal at least: 45 gives "45.0", 1.25 gives "1.25".
    static QString decimalText(double value);

    // Output.
    QStringList outputLabels() const;
    bool isSocial() const { return settings_ && settings_->printType == QLatin1String("social"); }
    WareListContext makeContext();
    void setDirection(Qt::LayoutDirection direction) { direction_ = direction; }
    void setPdfGenerator(PdfGenerator generator);
    void setSocialGenerator(SocialGenerator generator);
    void setFolderChooser(FolderChooser chooser) { folderChooser_ = std::move(chooser); }
    bool isBusy() const { return busy_; }

    enum class PdfAction { open, share, preview };
    // Starts the PDF off the UI thread; false when one is already running. When it ends
    // `finished` is emitted, then the action follows.
    bool runPdf(PdfAction action);
    bool runSocial(SocialFormat format);
    // Copies a file into a folder under its own name, replacing one there; the copy's path.
    static std::optional<QString> copyIntoFolder(const QString &file, const QString &folder, QString *error);

    // The settings backup (zip): written to the temporary folder, then copied into a folder
    // the user chooses; read back from a file the user picks, replacing and storing the
    // settings.
    using FilePicker = std::function<void(std::function<void(std::optional<QString>)>)>;
    void setZipPicker(FilePicker picker) { zipPicker_ = std::move(picker); }
    void exportSettingsZip();
    void importSettingsZip();
    void importSettingsFrom(const QString &zipPath);

signals:
    void changed();
    void fontsChanged();
    void busyChanged(bool busy);
    // An output ended: the file written, or an empty path when none was.
    void finished(const QString &path);
    void previewRequested(const QString &path);
    void shared(const QString &copy);
    // An output was written: where it went, and what was printed otherwise than asked
    // (a serial as text, a picture replaced, a font replaced).
    void outputReady(const QString &path, const QStringList &warnings);

private:
    void syncHolders();
    void readShop();
    std::optional<QString> write();
    void afterPdf(PdfAction action, const WareListOutcome &outcome);
    void afterSocial(const WareListOutcome &outcome);
    void setBusy(bool busy);

    QList<Ware> wares_;
    QString subGroup_;
    std::shared_ptr<PrintSettings> settings_;
    ShopFields shop_;
    std::array<QString, 4> holders_;
    QStringList categories_;
    QStringList tags_;
    QStringList fonts_;
    FontLister fontLister_;
    std::optional<OrderedMap<QString, bool>> activeFields_;
    PdfGenerator pdfGenerator_;
    SocialGenerator socialGenerator_;
    FolderChooser folderChooser_;
    FilePicker zipPicker_;
    Qt::LayoutDirection direction_ = Qt::RightToLeft;
    QTimer timer_;
    int writes_ = 0;
    bool busy_ = false;
    QFutureWatcher<WareListOutcome> watcher_;
};
