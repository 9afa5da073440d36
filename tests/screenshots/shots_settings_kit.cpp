// The settings kit's controls on a sample page: template strip, shortcut chips, sections
// with the value controls, and the category sheet.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/pdf_grok/modern_settings_widgets/bottom_sheet.h"
#include "common/pdf_grok/modern_settings_widgets/category_picker.h"
#include "common/pdf_grok/modern_settings_widgets/setting_inputs.h"
#include "common/pdf_grok/modern_settings_widgets/settings_sections.h"
#include "common/pdf_grok/modern_settings_widgets/template_selector.h"
#include "common/widgets/kit_style.h"
#include "main_window.h"
#include "shot_registry.h"

namespace {

// Puts the settings controls on a page of their own, with fixed sample values and mostly empty
// callbacks, so they can be pictured without a real settings screen. openKitPage builds the whole
// page, lays it over the central widget and waits for it to settle. One shot returns that page;
// the other takes the category picker through the out parameter, opens its sheet and returns null,
// because the sheet is pictured within the window.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A plain backdrop for the template strip and the shortcut chips, which sit on the brand gradient.
class GradientBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The widget's own bounds go to the gradient as well as to the fill, so the colours run
        // across the full band at whatever size the layout gives it.
        p.fillRect(rect(), KitStyle::brandGradient(rect()));
    }
};

QString sampleTitle(const QString &key)
{
    // Built once, on the first call. A key that is not in the table comes back as its own title,
    // so a new template shows its key instead of a blank label.
    static const QHash<QString, QString> titles{
        {"custom", "سفارشی"},        {"modernCustom", "جدول مدرن"},          {"catalog", "کاتالوگ"},
        {"catalog2", "کاتالوگ ۲"},   {"catalog3", "کاتالوگ ۳"},              {"catalogFullPage", "کاتالوگ تمام صفحه"},
        {"imagesOnly", "گالری تصاویر"}, {"social", "تصویر شبکه اجتماعی"}, {"ticket", "بلیط"},
        {"simple", "ساده"}};
    return titles.value(key, key);
}

// The page belongs to the central widget and deletes itself when closed. The caller may pass
// pickerOut to reach the category picker, which lives in the page's widget tree and is valid no
// longer than the page.
QWidget *openKitPage(MainWindow &w, CategoryPicker **pickerOut = nullptr)
{
    const QColor accent(0xED, 0x92, 0x1B);
    auto *page = new QScrollArea(w.centralWidget());
    page->setAttribute(Qt::WA_DeleteOnClose);
    // Lets the content follow the width of the scroll area; without it the content would keep its
    // own size hint.
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    // Made without a parent, because setWidget below takes it over. Its layout is filled before
    // that call, as QScrollArea expects.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("kitPage"));
    // The selector names this one widget, so the background is not passed on to the controls
    // inside, as a bare rule would be.
    content->setStyleSheet(QStringLiteral("QWidget#kitPage { background: #f4f4f6; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto *band = new GradientBand(content);
    auto *bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(8, 8, 8, 8);
    // The title function turns template keys into labels, and the strip starts on "catalog". The
    // callback does nothing, as no choice is made here.
    auto *selector = new PrintTemplateSelector(&sampleTitle, [](const QString &) {}, "catalog", band);
    bandColumn->addWidget(selector);
    auto *bar = new QuickShortcutBar(band);
    bar->addChip(new QuickShortcutChip("image", "عمودی", {}, true));
    bar->addChip(new QuickShortcutChip("info", "شماره صفحه", {}));
    bar->addChip(new QuickShortcutChip("star", "قیمت", {}, true));
    bar->addChip(new QuickShortcutChip("image", "تصاویر", {}));
    bar->addChip(new QuickShortcutChip("receipt", "سربرگ", {}));
    bandColumn->addWidget(bar);
    column->addWidget(band);

    auto *general = new SettingsAccordionSection("settings", "تنظیمات کلی", accent, {});
    // Opened explicitly so that the controls added below are visible in the picture.
    general->setExpanded(true);
    // A bare widget that holds a row, so two chips go into the section as a single child. The
    // width fields below are grouped in the same way.
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->addWidget(new ModernToggleChip("شماره صفحه", "info", true, {}, accent));
    chipRow->addWidget(new ModernToggleChip("نمایش قیمت", "star", false, {}, accent));
    // Takes up the spare width, so the chips keep their natural size instead of spreading over the
    // row.
    chipRow->addStretch();
    general->addChild(chips);
    general->addChild(new IconSegmentedToggle({"image", "image", "image"}, {"۱ ستون", "۲ ستون", "۳ ستون"}, 1, {}, accent));
    general->addChild(new ModernSliderField("image", "مقیاس متن", 1.0, 0.5, 3.0, 25, "x", {}, accent, 1));
    general->addChild(new ModernSliderField("image", "ارتفاع", 120, 0, 800, 80, " mm", {}, accent));
    general->addChild(new ModernTextInput("نام فایل", "منوی کافه", {}));
    // The empty value beside the filled one above shows both looks of the text field.
    general->addChild(new ModernTextInput("عنوان", "", {}));
    auto *widths = new QWidget;
    auto *widthRow = new QHBoxLayout(widths);
    widthRow->setContentsMargins(0, 0, 0, 0);
    widthRow->addWidget(new ModernColumnWidthField(0, 45.0, {}, QColor(0x60, 0x7D, 0x8B)));
    // No width is given for this column, so the unset look stands between two set ones, 45 and
    // 12.5.
    widthRow->addWidget(new ModernColumnWidthField(1, std::nullopt, {}, QColor(0x60, 0x7D, 0x8B)));
    widthRow->addWidget(new ModernColumnWidthField(2, 12.5, {}, QColor(0x60, 0x7D, 0x8B)));
    general->addChild(widths);
    // Two of the five categories are chosen from the start, and both appear in the list of
    // options, so the picker and its sheet show chosen and unchosen entries together.
    auto *picker = new CategoryPicker("انتخاب دسته‌بندی", {"قهوه", "چای", "کیک", "نوشیدنی سرد", "صبحانه"},
                                      {"قهوه", "کیک"}, "همه", {});
    general->addChild(picker);
    column->addWidget(general);

    // Not expanded here, in contrast to the section above; the summary tells what is inside while
    // it is shut.
    auto *closed = new SettingsAccordionSection("image", "صفحه", accent, {});
    closed->setSummary(QStringLiteral("جهت صفحه: portrait · اندازه برگه: A4"));
    column->addWidget(closed);
    // Takes the height left over on a tall window, so the sections stay at the top instead of
    // being stretched.
    column->addStretch();
    page->setWidget(content);
    // No layout manages the page, so it is fitted to the central widget by hand, once; it would
    // not follow a later resize.
    page->setGeometry(w.centralWidget()->rect());
    page->show();
    page->raise();
    settle(150);
    // Callers that need just the page pass nothing, so the pointer is checked before it is
    // written.
    if (pickerOut)
        *pickerOut = picker;
    return page;
}

const ShotArea settingsKit{[](QList<Shot> &shots) {
    const QString home = QStringLiteral("/home-screen");
    shots << Shot{QStringLiteral("settings-kit"), home,
                  [](MainWindow &w) -> QWidget * { return openKitPage(w); }};
    shots << Shot{QStringLiteral("settings-kit-categories"), home,
                  [](MainWindow &w) -> QWidget * {
                      CategoryPicker *picker = nullptr;
                      // The returned page is not kept, as the central widget owns it. The call
                      // fills picker before it is used on the next line.
                      openKitPage(w, &picker);
                      picker->openSheet();
                      settle(150);
                      return nullptr;
                  }};
}};

} // namespace
