#pragma once

#include <QString>

// The interface texts that exist in two languages, one read-only text per key. The
// Persian texts are what the user sees; the English ones exist beside them.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // The language code of this text set ("fa" or "en").
    virtual QString localeName() const = 0;

    virtual QString all() const = 0;
    virtual QString alternateRowColor() const = 0;
    virtual QString backgroundColor() const = 0;
    virtual QString backgroundImage() const = 0;
    virtual QString batchDisplay() const = 0;
    virtual QString borderColor() const = 0;
    virtual QString brightHeaderText() const = 0;
    virtual QString brightTextColor() const = 0;
    virtual QString categorySelection() const = 0;
    virtual QString color() const = 0;
    virtual QString colorAndStyleSettings() const = 0;
    virtual QString columnWidths() const = 0;
    virtual QString costPrice() const = 0;
    virtual QString custom() const = 0;
    virtual QString description() const = 0;
    virtual QString errorGeneratingPdf() const = 0;
    virtual QString firstPageCover() const = 0;
    virtual QString generalSettings() const = 0;
    virtual QString groupsOnSeparatePages() const = 0;
    virtual QString headerBorder() const = 0;
    virtual QString headerImage() const = 0;
    virtual QString headerImageDimensions() const = 0;
    virtual QString height() const = 0;
    virtual QString imageManagement() const = 0;
    virtual QString imageOrPdf() const = 0;
    virtual QString itemDimensionsMm() const = 0;
    virtual QString landscape() const = 0;
    virtual QString manageFonts() const = 0;
    virtual QString model() const = 0;
    virtual QString outputFileName() const = 0;
    virtual QString pageOrientation() const = 0;
    virtual QString pageSize() const = 0;
    virtual QString pdf() const = 0;
    virtual QString portrait() const = 0;
    virtual QString preview() const = 0;
    virtual QString printFont() const = 0;
    virtual QString printSettings() const = 0;
    virtual QString printTemplate() const = 0;
    virtual QString productBackgroundColor() const = 0;
    virtual QString quantity() const = 0;
    virtual QString resetSettings() const = 0;
    virtual QString resetSettingsConfirm() const = 0;
    virtual QString roundedBorderImages() const = 0;
    virtual QString serial() const = 0;
    virtual QString share() const = 0;
    virtual QString shopDetail() const = 0;
    virtual QString showCurrentDate() const = 0;
    virtual QString showFooter() const = 0;
    virtual QString showHeader() const = 0;
    virtual QString showMainSections() const = 0;
    virtual QString size() const = 0;
    virtual QString sortBy() const = 0;
    virtual QString subunit() const = 0;
    virtual QString textScale() const = 0;
    virtual QString visualGuide() const = 0;
    virtual QString wareInfoFields() const = 0;
    virtual QString watermarkImage() const = 0;
    virtual QString weight() const = 0;
    virtual QString width() const = 0;
    virtual QString fontManagement() const = 0;
    virtual QString addFont() const = 0;
    virtual QString customFonts() const = 0;
    virtual QString defaultFonts() const = 0;
    virtual QString onlyTtfSupported() const = 0;
    virtual QString systemFont() const = 0;
    virtual QString userFont() const = 0;
    virtual QString deleteText() const = 0;
    virtual QString deleteFont() const = 0;
    virtual QString cancel() const = 0;
    virtual QString fontDeleted() const = 0;
    virtual QString errorDeletingFont() const = 0;
    virtual QString noCustomFonts() const = 0;
    virtual QString fontAdded() const = 0;
    virtual QString errorAddingFont() const = 0;
    virtual QString backupAndShare() const = 0;
    virtual QString notifications() const = 0;
    virtual QString settings() const = 0;
    virtual QString contactUs() const = 0;
    virtual QString fullBackup() const = 0;
    virtual QString backup() const = 0;
    virtual QString backupDataAndImages() const = 0;
    virtual QString backupDatabase() const = 0;
    virtual QString backupOnlyData() const = 0;
    virtual QString loadBackupFile() const = 0;
    virtual QString select() const = 0;
    virtual QString selectBackupFilePath() const = 0;
    virtual QString noPathSelected() const = 0;
    virtual QString noItem() const = 0;
    virtual QString invert() const = 0;
    virtual QString customSort() const = 0;
    virtual QString save() const = 0;
    virtual QString edit() const = 0;
    virtual QString selectedItems() const = 0;
    virtual QString deleted() const = 0;
    virtual QString rial() const = 0;
    virtual QString toman() const = 0;
    virtual QString dollar() const = 0;
    virtual QString lira() const = 0;
    virtual QString dirham() const = 0;
    virtual QString yuan() const = 0;
    virtual QString euro() const = 0;
    virtual QString piece() const = 0;
    virtual QString meter() const = 0;
    virtual QString kilogram() const = 0;
    virtual QString squareMeter() const = 0;
    virtual QString cubicMeter() const = 0;
    virtual QString liter() const = 0;
    virtual QString gram() const = 0;
    virtual QString branch() const = 0;
    virtual QString pack() const = 0;
    virtual QString bundle() const = 0;
    virtual QString megabyte() const = 0;
    virtual QString gigabyte() const = 0;
    virtual QString shell() const = 0;
    virtual QString pair() const = 0;
    virtual QString millimeter() const = 0;
    virtual QString name() const = 0;
    virtual QString createdDate() const = 0;
    virtual QString modifiedDate() const = 0;
    virtual QString price() const = 0;
    virtual QString ticket() const = 0;
    virtual QString catalog() const = 0;
    virtual QString catalog2() const = 0;
    virtual QString simple() const = 0;
    virtual QString modernCustom() const = 0;
    virtual QString catalog3() const = 0;
    virtual QString catalogFullPage() const = 0;
    virtual QString imagesOnly() const = 0;
    virtual QString social() const = 0;
    virtual QString sale() const = 0;
    virtual QString cost() const = 0;
    virtual QString end() const = 0;

    virtual QString deleteFontConfirm(const QString &name) const = 0;
    virtual QString deleteConfirm(const QString &name) const = 0;
    virtual QString selectedItemsCount(const QString &count) const = 0;
};

// The Persian texts.
class AppLocalizationsFa final : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("fa"); }
    QString all() const override { return QStringLiteral("همه"); }
    QString alternateRowColor() const override { return QStringLiteral("رنگ ردیف متناوب"); }
    QString backgroundColor() const override { return QStringLiteral("رنگ پس‌زمینه"); }
    QString backgroundImage() const override { return QStringLiteral("تصویر پس‌زمینه"); }
    QString batchDisplay() const override { return QStringLiteral("نمایش دسته‌ای"); }
    QString borderColor() const override { return QStringLiteral("رنگ حاشیه"); }
    QString brightHeaderText() const override { return QStringLiteral("متن سرصفحه روشن"); }
    QString brightTextColor() const override { return QStringLiteral("رنگ متن روشن (برای پس‌زمینه‌های تیره)"); }
    QString categorySelection() const override { return QStringLiteral("انتخاب دسته‌بندی"); }
    QString color() const override { return QStringLiteral("رنگ"); }
    QString colorAndStyleSettings() const override { return QStringLiteral("تنظیمات رنگ و استایل"); }
    QString columnWidths() const override { return QStringLiteral("عرض ستون‌ها"); }
    QString costPrice() const override { return QStringLiteral("قیمت خرید"); }
    QString custom() const override { return QStringLiteral("سفارشی"); }
    QString description() const override { return QStringLiteral("توضیحات"); }
    QString errorGeneratingPdf() const override { return QStringLiteral("خطا در تولید فایل PDF"); }
    QString firstPageCover() const override { return QStringLiteral("کاور صفحه اول"); }
    QString generalSettings() const override { return QStringLiteral("تنظیمات عمومی"); }
    QString groupsOnSeparatePages() const override { return QStringLiteral("گروه‌ها در صفحات جدا"); }
    QString headerBorder() const override { return QStringLiteral("حاشیه دور هدر"); }
    QString headerImage() const override { return QStringLiteral("تصویر سرصفحه"); }
    QString headerImageDimensions() const override { return QStringLiteral("ابعاد پیشنهادی 575x100"); }
    QString height() const override { return QStringLiteral("ارتفاع"); }
    QString imageManagement() const override { return QStringLiteral("مدیریت تصاویر"); }
    QString imageOrPdf() const override { return QStringLiteral("تصویر یا PDF"); }
    QString itemDimensionsMm() const override { return QStringLiteral("ابعاد آیتم‌ها (میلی‌متر)"); }
    QString landscape() const override { return QStringLiteral("افقی"); }
    QString manageFonts() const override { return QStringLiteral("مدیریت فونت‌ها"); }
    QString model() const override { return QStringLiteral("مدل"); }
    QString outputFileName() const override { return QStringLiteral("نام فایل خروجی"); }
    QString pageOrientation() const override { return QStringLiteral("جهت صفحه"); }
    QString pageSize() const override { return QStringLiteral("اندازه برگه"); }
    QString pdf() const override { return QStringLiteral("پی دی اف"); }
    QString portrait() const override { return QStringLiteral("عمودی"); }
    QString preview() const override { return QStringLiteral("پیش‌نمایش"); }
    QString printFont() const override { return QStringLiteral("قلم چاپ"); }
    QString printSettings() const override { return QStringLiteral("تنظیمات چاپ"); }
    QString printTemplate() const override { return QStringLiteral("قالب چاپ"); }
    QString productBackgroundColor() const override { return QStringLiteral("رنگ پس‌زمینه کالا"); }
    QString quantity() const override { return QStringLiteral("مقدار"); }
    QString resetSettings() const override { return QStringLiteral("بازنشانی تنظیمات"); }
    QString resetSettingsConfirm() const override { return QStringLiteral("آیا مطمئن هستید که می‌خواهید تنظیمات را به حالت پیش‌فرض بازنشانی کنید؟"); }
    QString roundedBorderImages() const override { return QStringLiteral("تصاویر با حاشیه گرد"); }
    QString serial() const override { return QStringLiteral("سریال"); }
    QString share() const override { return QStringLiteral("اشتراک‌گذاری"); }
    QString shopDetail() const override { return QStringLiteral("جزئیات فروشگاه"); }
    QString showCurrentDate() const override { return QStringLiteral("نمایش تاریخ فعلی"); }
    QString showFooter() const override { return QStringLiteral("نمایش فوتر"); }
    QString showHeader() const override { return QStringLiteral("نمایش سرصفحه"); }
    QString showMainSections() const override { return QStringLiteral("نمایش بخش‌های اصلی"); }
    QString size() const override { return QStringLiteral("اندازه"); }
    QString sortBy() const override { return QStringLiteral("مرتب‌سازی بر اساس"); }
    QString subunit() const override { return QStringLiteral("زیر واحد"); }
    QString textScale() const override { return QStringLiteral("مقیاس متن"); }
    QString visualGuide() const override { return QStringLiteral("راهنمای تصویری"); }
    QString wareInfoFields() const override { return QStringLiteral("فیلدهای اطلاعاتی کالا (بسته به قالب)"); }
    QString watermarkImage() const override { return QStringLiteral("تصویر واترمارک"); }
    QString weight() const override { return QStringLiteral("وزن"); }
    QString width() const override { return QStringLiteral("عرض"); }
    QString fontManagement() const override { return QStringLiteral("مدیریت فونت‌ها"); }
    QString addFont() const override { return QStringLiteral("افزودن فونت"); }
    QString customFonts() const override { return QStringLiteral("فونت‌های سفارشی"); }
    QString defaultFonts() const override { return QStringLiteral("فونت‌های پیش‌فرض"); }
    QString onlyTtfSupported() const override { return QStringLiteral("فقط فایل‌های TTF پشتیبانی می‌شوند"); }
    QString systemFont() const override { return QStringLiteral("فونت سیستم"); }
    QString userFont() const override { return QStringLiteral("فونت کاربر"); }
    QString deleteText() const override { return QStringLiteral("حذف"); }
    QString deleteFont() const override { return QStringLiteral("حذف فونت"); }
    QString cancel() const override { return QStringLiteral("لغو"); }
    QString fontDeleted() const override { return QStringLiteral("فونت با موفقیت حذف شد"); }
    QString errorDeletingFont() const override { return QStringLiteral("خطا در حذف فونت"); }
    QString noCustomFonts() const override { return QStringLiteral("هیچ فونت سفارشی اضافه نشده است"); }
    QString fontAdded() const override { return QStringLiteral("فونت با موفقیت اضافه شد"); }
    QString errorAddingFont() const override { return QStringLiteral("خطا در افزودن فونت"); }
    QString backupAndShare() const override { return QStringLiteral("پشتیبان‌گیری و اشتراک‌گذاری"); }
    QString notifications() const override { return QStringLiteral("اطلاعیه‌ها"); }
    QString settings() const override { return QStringLiteral("تنظیمات"); }
    QString contactUs() const override { return QStringLiteral("تماس با ما"); }
    QString fullBackup() const override { return QStringLiteral("پشتیبان‌گیری کامل"); }
    QString backup() const override { return QStringLiteral("پشتیبان‌گیری"); }
    QString backupDataAndImages() const override { return QStringLiteral("پشتیبان‌گیری داده‌ها و تصاویر کالا"); }
    QString backupDatabase() const override { return QStringLiteral("پشتیبان‌گیری پایگاه داده"); }
    QString backupOnlyData() const override { return QStringLiteral("پشتیبان‌گیری فقط داده‌ها (بدون تصاویر)"); }
    QString loadBackupFile() const override { return QStringLiteral("بارگذاری فایل پشتیبان"); }
    QString select() const override { return QStringLiteral("انتخاب"); }
    QString selectBackupFilePath() const override { return QStringLiteral("انتخاب مسیر فایل پشتیبان:"); }
    QString noPathSelected() const override { return QStringLiteral("هیچ مسیری انتخاب نشده است"); }
    QString noItem() const override { return QStringLiteral("هیچ آیتمی"); }
    QString invert() const override { return QStringLiteral("معکوس کردن"); }
    QString customSort() const override { return QStringLiteral("مرتب‌سازی سفارشی"); }
    QString save() const override { return QStringLiteral("ذخیره"); }
    QString edit() const override { return QStringLiteral("ویرایش"); }
    QString selectedItems() const override { return QStringLiteral("آیتم‌های انتخاب‌شده"); }
    QString deleted() const override { return QStringLiteral("حذف شده"); }
    QString rial() const override { return QStringLiteral("ریال"); }
    QString toman() const override { return QStringLiteral("تومن"); }
    QString dollar() const override { return QStringLiteral("دلار"); }
    QString lira() const override { return QStringLiteral("لیر"); }
    QString dirham() const override { return QStringLiteral("درهم"); }
    QString yuan() const override { return QStringLiteral("یوان"); }
    QString euro() const override { return QStringLiteral("یورو"); }
    QString piece() const override { return QStringLiteral("عدد"); }
    QString meter() const override { return QStringLiteral("متر"); }
    QString kilogram() const override { return QStringLiteral("کیلو گرم"); }
    QString squareMeter() const override { return QStringLiteral("متر مربع"); }
    QString cubicMeter() const override { return QStringLiteral("متر مکعب"); }
    QString liter() const override { return QStringLiteral("لیتر"); }
    QString gram() const override { return QStringLiteral("گرم"); }
    QString branch() const override { return QStringLiteral("شاخه"); }
    QString pack() const override { return QStringLiteral("بسته"); }
    QString bundle() const override { return QStringLiteral("دسته"); }
    QString megabyte() const override { return QStringLiteral("مگابایت"); }
    QString gigabyte() const override { return QStringLiteral("گیگابایت"); }
    QString shell() const override { return QStringLiteral("شل"); }
    QString pair() const override { return QStringLiteral("جفت"); }
    QString millimeter() const override { return QStringLiteral("میلی‌ متر"); }
    QString name() const override { return QStringLiteral("نام"); }
    QString createdDate() const override { return QStringLiteral("تاریخ ایجاد"); }
    QString modifiedDate() const override { return QStringLiteral("تاریخ آخرین ویرایش"); }
    QString price() const override { return QStringLiteral("قیمت"); }
    QString ticket() const override { return QStringLiteral("بلیط"); }
    QString catalog() const override { return QStringLiteral("کاتالوگ"); }
    QString catalog2() const override { return QStringLiteral("کاتالوگ ۲"); }
    QString simple() const override { return QStringLiteral("ساده"); }
    QString modernCustom() const override { return QStringLiteral("جدول مدرن"); }
    QString catalog3() const override { return QStringLiteral("کاتالوگ ۳"); }
    QString catalogFullPage() const override { return QStringLiteral("کاتالوگ تمام صفحه"); }
    QString imagesOnly() const override { return QStringLiteral("گالری تصاویر"); }
    QString social() const override { return QStringLiteral("تصویر شبکه اجتماعی"); }
    QString sale() const override { return QStringLiteral("فروش"); }
    QString cost() const override { return QStringLiteral("خرید"); }
    QString end() const override { return QStringLiteral("پایان"); }
    QString deleteFontConfirm(const QString &name) const override;
    QString deleteConfirm(const QString &name) const override;
    QString selectedItemsCount(const QString &count) const override;
};

// The English texts.
class AppLocalizationsEn final : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("en"); }
    QString all() const override { return QStringLiteral("All"); }
    QString alternateRowColor() const override { return QStringLiteral("Alternate Row Color"); }
    QString backgroundColor() const override { return QStringLiteral("Background Color"); }
    QString backgroundImage() const override { return QStringLiteral("Background Image"); }
    QString batchDisplay() const override { return QStringLiteral("Batch Display"); }
    QString borderColor() const override { return QStringLiteral("Border Color"); }
    QString brightHeaderText() const override { return QStringLiteral("Bright Header Text"); }
    QString brightTextColor() const override { return QStringLiteral("Bright Text Color (for dark backgrounds)"); }
    QString categorySelection() const override { return QStringLiteral("Category Selection"); }
    QString color() const override { return QStringLiteral("Color"); }
    QString colorAndStyleSettings() const override { return QStringLiteral("Color and Style Settings"); }
    QString columnWidths() const override { return QStringLiteral("Column Widths"); }
    QString costPrice() const override { return QStringLiteral("Cost Price"); }
    QString custom() const override { return QStringLiteral("Custom"); }
    QString description() const override { return QStringLiteral("Description"); }
    QString errorGeneratingPdf() const override { return QStringLiteral("Error generating PDF file"); }
    QString firstPageCover() const override { return QStringLiteral("First Page Cover"); }
    QString generalSettings() const override { return QStringLiteral("General Settings"); }
    QString groupsOnSeparatePages() const override { return QStringLiteral("Groups on Separate Pages"); }
    QString headerBorder() const override { return QStringLiteral("Border Around Header"); }
    QString headerImage() const override { return QStringLiteral("Header Image"); }
    QString headerImageDimensions() const override { return QStringLiteral("Recommended dimensions 575x100"); }
    QString height() const override { return QStringLiteral("Height"); }
    QString imageManagement() const override { return QStringLiteral("Image Management"); }
    QString imageOrPdf() const override { return QStringLiteral("Image or PDF"); }
    QString itemDimensionsMm() const override { return QStringLiteral("Item Dimensions (mm)"); }
    QString landscape() const override { return QStringLiteral("Landscape"); }
    QString manageFonts() const override { return QStringLiteral("Manage Fonts"); }
    QString model() const override { return QStringLiteral("Model"); }
    QString outputFileName() const override { return QStringLiteral("Output File Name"); }
    QString pageOrientation() const override { return QStringLiteral("Page Orientation"); }
    QString pageSize() const override { return QStringLiteral("Page Size"); }
    QString pdf() const override { return QStringLiteral("pdf"); }
    QString portrait() const override { return QStringLiteral("Portrait"); }
    QString preview() const override { return QStringLiteral("Preview"); }
    QString printFont() const override { return QStringLiteral("Print Font"); }
    QString printSettings() const override { return QStringLiteral("Print Settings"); }
    QString printTemplate() const override { return QStringLiteral("Print Template"); }
    QString productBackgroundColor() const override { return QStringLiteral("Product Background Color"); }
    QString quantity() const override { return QStringLiteral("Quantity"); }
    QString resetSettings() const override { return QStringLiteral("Reset Settings"); }
    QString resetSettingsConfirm() const override { return QStringLiteral("Are you sure you want to reset settings to default?"); }
    QString roundedBorderImages() const override { return QStringLiteral("Images with Rounded Borders"); }
    QString serial() const override { return QStringLiteral("Serial"); }
    QString share() const override { return QStringLiteral("Share"); }
    QString shopDetail() const override { return QStringLiteral("Shop Detail"); }
    QString showCurrentDate() const override { return QStringLiteral("Show Current Date"); }
    QString showFooter() const override { return QStringLiteral("Show Footer"); }
    QString showHeader() const override { return QStringLiteral("Show Header"); }
    QString showMainSections() const override { return QStringLiteral("Show Main Sections"); }
    QString size() const override { return QStringLiteral("Size"); }
    QString sortBy() const override { return QStringLiteral("Sort By"); }
    QString subunit() const override { return QStringLiteral("Subunit"); }
    QString textScale() const override { return QStringLiteral("Text Scale"); }
    QString visualGuide() const override { return QStringLiteral("Visual Guide"); }
    QString wareInfoFields() const override { return QStringLiteral("Product Information Fields (Depending on Template)"); }
    QString watermarkImage() const override { return QStringLiteral("Watermark Image"); }
    QString weight() const override { return QStringLiteral("Weight"); }
    QString width() const override { return QStringLiteral("Width"); }
    QString fontManagement() const override { return QStringLiteral("Font Management"); }
    QString addFont() const override { return QStringLiteral("Add Font"); }
    QString customFonts() const override { return QStringLiteral("Custom Fonts"); }
    QString defaultFonts() const override { return QStringLiteral("Default Fonts"); }
    QString onlyTtfSupported() const override { return QStringLiteral("Only TTF files are supported"); }
    QString systemFont() const override { return QStringLiteral("System Font"); }
    QString userFont() const override { return QStringLiteral("User Font"); }
    QString deleteText() const override { return QStringLiteral("Delete"); }
    QString deleteFont() const override { return QStringLiteral("Delete Font"); }
    QString cancel() const override { return QStringLiteral("Cancel"); }
    QString fontDeleted() const override { return QStringLiteral("Font deleted successfully"); }
    QString errorDeletingFont() const override { return QStringLiteral("Error deleting font"); }
    QString noCustomFonts() const override { return QStringLiteral("No custom fonts have been added"); }
    QString fontAdded() const override { return QStringLiteral("Font added successfully"); }
    QString errorAddingFont() const override { return QStringLiteral("Error adding font"); }
    QString backupAndShare() const override { return QStringLiteral("Backup and share"); }
    QString notifications() const override { return QStringLiteral("Notifications"); }
    QString settings() const override { return QStringLiteral("Settings"); }
    QString contactUs() const override { return QStringLiteral("Contact Us"); }
    QString fullBackup() const override { return QStringLiteral("Full Backup"); }
    QString backup() const override { return QStringLiteral("Backup"); }
    QString backupDataAndImages() const override { return QStringLiteral("Backup Data and Ware Images"); }
    QString backupDatabase() const override { return QStringLiteral("Backup Database"); }
    QString backupOnlyData() const override { return QStringLiteral("Backup Only Data (No Images)"); }
    QString loadBackupFile() const override { return QStringLiteral("Load Backup File"); }
    QString select() const override { return QStringLiteral("Select"); }
    QString selectBackupFilePath() const override { return QStringLiteral("Select Backup File Path:"); }
    QString noPathSelected() const override { return QStringLiteral("No Path Selected"); }
    QString noItem() const override { return QStringLiteral("No Item"); }
    QString invert() const override { return QStringLiteral("Invert"); }
    QString customSort() const override { return QStringLiteral("Custom Sort"); }
    QString save() const override { return QStringLiteral("Save"); }
    QString edit() const override { return QStringLiteral("Edit"); }
    QString selectedItems() const override { return QStringLiteral("Selected Items"); }
    QString deleted() const override { return QStringLiteral("Deleted"); }
    QString rial() const override { return QStringLiteral("Rial"); }
    QString toman() const override { return QStringLiteral("Toman"); }
    QString dollar() const override { return QStringLiteral("Dollar"); }
    QString lira() const override { return QStringLiteral("Lira"); }
    QString dirham() const override { return QStringLiteral("Dirham"); }
    QString yuan() const override { return QStringLiteral("Yuan"); }
    QString euro() const override { return QStringLiteral("Euro"); }
    QString piece() const override { return QStringLiteral("piece"); }
    QString meter() const override { return QStringLiteral("meter"); }
    QString kilogram() const override { return QStringLiteral("kilogram"); }
    QString squareMeter() const override { return QStringLiteral("square meter"); }
    QString cubicMeter() const override { return QStringLiteral("cubic meter"); }
    QString liter() const override { return QStringLiteral("liter"); }
    QString gram() const override { return QStringLiteral("gram"); }
    QString branch() const override { return QStringLiteral("branch"); }
    QString pack() const override { return QStringLiteral("pack"); }
    QString bundle() const override { return QStringLiteral("bundle"); }
    QString megabyte() const override { return QStringLiteral("megabyte"); }
    QString gigabyte() const override { return QStringLiteral("gigabyte"); }
    QString shell() const override { return QStringLiteral("shell"); }
    QString pair() const override { return QStringLiteral("pair"); }
    QString millimeter() const override { return QStringLiteral("millimeter"); }
    QString name() const override { return QStringLiteral("Name"); }
    QString createdDate() const override { return QStringLiteral("Created Date"); }
    QString modifiedDate() const override { return QStringLiteral("modified Date"); }
    QString price() const override { return QStringLiteral("Price"); }
    QString ticket() const override { return QStringLiteral("Ticket"); }
    QString catalog() const override { return QStringLiteral("Catalog"); }
    QString catalog2() const override { return QStringLiteral("Catalog2"); }
    QString simple() const override { return QStringLiteral("Simple"); }
    QString modernCustom() const override { return QStringLiteral("Modern table"); }
    QString catalog3() const override { return QStringLiteral("Catalog3"); }
    QString catalogFullPage() const override { return QStringLiteral("Full-page catalog"); }
    QString imagesOnly() const override { return QStringLiteral("Image gallery"); }
    QString social() const override { return QStringLiteral("Social media image"); }
    QString sale() const override { return QStringLiteral("Sale"); }
    QString cost() const override { return QStringLiteral("Cost"); }
    QString end() const override { return QStringLiteral("End"); }
    QString deleteFontConfirm(const QString &name) const override;
    QString deleteConfirm(const QString &name) const override;
    QString selectedItemsCount(const QString &count) const override;
};
