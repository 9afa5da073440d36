/*
 * Builds the print settings page and keeps it in step with a PrintScreenController, which holds
 * the settings and runs the outputs. The controls hand new values to the controller; its changed
 * signal comes back here, where structure() is compared with the state last built to choose
 * between a full rebuild() and a light refreshTexts(). A rebuild replaces the whole page, so open
 * sections, scroll places and focus are carried over by the screen itself. flush() is called when
 * a slider is released, when editing ends and when the screen is left or hidden. Finished outputs
 * come back as signals that show a report strip or swap in a PDF preview.
 */
#include "print_screen.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/pdf/pdf_api.h"
#include "common/pdf_grok/modern_settings_widgets/category_picker.h"
#include "common/pdf_grok/modern_settings_widgets/color_editor_card.h"
#include "common/pdf_grok/modern_settings_widgets/font_manager_dialog.h"
#include "common/pdf_grok/modern_settings_widgets/modern_image_picker.h"
#include "common/pdf_grok/modern_settings_widgets/modern_selector_field.h"
#include "common/pdf_grok/modern_settings_widgets/pdf_preview_page.h"
#include "common/pdf_grok/modern_settings_widgets/setting_inputs.h"
#include "common/pdf_grok/modern_settings_widgets/settings_sections.h"
#include "common/pdf_grok/modern_settings_widgets/template_selector.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/drop_list_model.h"
#include "common/widgets/dynamic_button.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "constants/translators.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "l10n/l10n.h"
#include "constants/utils_ui.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "providers/value_provider.h"
#include "providers/ware_provider.h"
#include "widgets/custom_file_picker.h"
#include "widgets/tags_filter_bar.h"

using Ctl = PrintScreenController;
using Holder = PrintScreenController::Holder;
using Fields = PrintSettingsFields;

namespace {

// This orange is written out again in PrintTemplateSelector::accentColor, in the second gradient
// stop of GradientBody and as #ED921B in the report card's style sheet, so a change of shade has
// to be made in all of them.
const QColor orange(0xED, 0x92, 0x1B);
const QColor teal(0x00, 0x96, 0x88);
const QColor indigo(0x3F, 0x51, 0xB5);
const QColor purple(0x9C, 0x27, 0xB0);
const QColor brown(0x79, 0x55, 0x48);
const QColor pink(0xE9, 0x1E, 0x63);
const QColor blueGrey(0x60, 0x7D, 0x8B);
const QColor cyan(0x00, 0xBC, 0xD4);
// The four accent shades below colour the output buttons: red and indigo for the PDF and share
// buttons, the two purples for the post and story buttons of the social template.
const QColor redAccent(0xFF, 0x52, 0x52);
const QColor indigoAccent(0x53, 0x6D, 0xFE);
const QColor purpleAccent(0xE0, 0x40, 0xFB);
const QColor deepPurpleAccent(0x7C, 0x4D, 0xFF);

const QStringList templateKeys = {QStringLiteral("custom"),   QStringLiteral("modernCustom"),
                                  QStringLiteral("catalog"),  QStringLiteral("catalog2"),
                                  QStringLiteral("catalog3"), QStringLiteral("catalogFullPage"),
                                  QStringLiteral("imagesOnly"), QStringLiteral("social"),
                                  QStringLiteral("ticket"),   QStringLiteral("simple")};

// One chooser for the whole process, created empty on the first call and shared by all print
// screens. The returned reference is what setFolderChooser() assigns through. While it is empty,
// the screen falls back to utils::chooseDirectory().
PrintScreen::FolderChooser &folderChooser()
{
    static PrintScreen::FolderChooser chooser;
    return chooser;
}

// Same arrangement as folderChooser(), for picking the settings archive; while it is empty, the
// screen opens its own QFileDialog.
PrintScreenController::FilePicker &zipPicker()
{
    static PrintScreenController::FilePicker picker;
    return picker;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #616161; font-size: 13px; font-weight: 600;"));
    return label;
}

// Gives back two things: the holder widget as the result and its layout through `layout`, which
// must point to a real variable because it is written without a check. The margins are zeroed so
// that nested rows line up with the controls around them.
QWidget *row(QWidget *parent, QHBoxLayout **layout, int spacing = 10)
{
    auto *holder = new QWidget(parent);
    auto *l = new QHBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    *layout = l;
    return holder;
}

// The vertical counterpart of row(), with the same out parameter. The section builders use it as
// their outer box, so the default spacing of 12 is the gap between the controls of a section.
QWidget *column(QWidget *parent, QVBoxLayout **layout, int spacing = 12)
{
    auto *holder = new QWidget(parent);
    auto *l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    *layout = l;
    return holder;
}

// The body's warm gradient, from the top right to the bottom left.
class GradientBody : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The gradient is made from the current rect() at each paint, so it stretches with the window
    // and needs no resize handling. The scroll area and the page holder above it are transparent,
    // which is what lets it show between the white cards.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(rect().topRight(), rect().bottomLeft());
        g.setColorAt(0, QColor(0x54, 0x30, 0x00));
        g.setColorAt(0.35, QColor(0xED, 0x92, 0x1B));
        g.setColorAt(0.7, QColor(0xC9, 0x5E, 0x00));
        g.setColorAt(1, QColor(0xBF, 0x92, 0x00));
        p.fillRect(rect(), g);
    }
};

// The foot strip: shaded from black at the bottom to transparent at the top.
class ShadedBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The alpha falls evenly from 200 at the bottom edge to 0 at the top. With the fixed height of
    // 70, the shade is at alpha 100 halfway up, 35 pixels from the bottom, so the list fades out
    // under the buttons instead of being cut off.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(rect().bottomLeft(), rect().topLeft());
        g.setColorAt(0, QColor(0, 0, 0, 200));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(rect(), g);
    }
};

QString templateTitle(const QString &key)
{
    return translators::printTypeTranslate(nullptr, key);
}

} // namespace

// Takes effect for screens that are already open as well, since their controllers look the chooser
// up at the moment of each request. Passing an empty function brings the built-in directory dialog
// back.
void PrintScreen::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

// Works like setFolderChooser(): looked up at each request, and an empty function restores the
// built-in file dialog.
void PrintScreen::setZipPicker(PrintScreenController::FilePicker picker)
{
    zipPicker() = std::move(picker);
}

// Read from the application settings at each call, so a changed address shows up with the next
// rebuild. A missing entry gives an empty string, and buildSection0() then leaves the guide button
// out.
QString PrintScreen::tutorialAddress()
{
    return QSettings().value(tutorialSetting).toString();
}

// Accepts either a bare list of wares or a map with the entries "wares" and "subGroup". The type
// is compared exactly, so an argument of another type opens the screen with no wares and the
// all-groups value. A map without a usable "wares" entry gives an empty list, and an empty or
// missing "subGroup" keeps the all-groups value. The screen is created without a parent, so the
// caller takes it over.
QWidget *PrintScreen::fromArgument(const QVariant &argument)
{
    QList<Ware> wares;
    QString subGroup = Ctl::allGroup;
    if (argument.metaType() == QMetaType::fromType<QList<Ware>>()) {
        wares = argument.value<QList<Ware>>();
    } else if (argument.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = argument.toMap();
        wares = map.value(QStringLiteral("wares")).value<QList<Ware>>();
        const QString given = map.value(QStringLiteral("subGroup")).toString();
        if (!given.isEmpty())
            subGroup = given;
    }
    return new PrintScreen(std::move(wares), subGroup);
}

// The order matters: the controller gets its choosers and loads the settings first, then the fixed
// frame (bar, scroll area, output bar, report strip) is made, then the signals are connected, and
// rebuild() comes last because it fills the scroll area and the output bar and reads the loaded
// settings.
PrintScreen::PrintScreen(QList<Ware> wares, QString subGroup, QWidget *parent) : QWidget(parent)
{
    setProperty("routeName", QStringLiteral("/print-screen"));
    controller_ = std::make_unique<Ctl>(std::move(wares), std::move(subGroup), this);
    controller_->setDirection(layoutDirection());
    // The shared chooser is tested inside the lambda and not when the screen is made, so a chooser
    // set or cleared later is respected at the next request.
    controller_->setFolderChooser([this](std::function<void(std::optional<QString>)> done) {
        if (folderChooser())
            folderChooser()(std::move(done));
        else
            utils::chooseDirectory(this, std::move(done));
    });
    controller_->setZipPicker([this](std::function<void(std::optional<QString>)> done) {
        if (zipPicker()) {
            zipPicker()(std::move(done));
            return;
        }
        auto *dialog = new QFileDialog(this, QStringLiteral("انتخاب فایل"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("Zip (*.zip)"));
        connect(dialog, &QFileDialog::fileSelected, this, [done](const QString &path) { done(path); });
        dialog->open();
    });
    // A failed load is reported but does not stop the construction; the page is still built from
    // whatever settings the controller holds at that point.
    if (const std::optional<QString> error = controller_->load())
        ErrorHandler::errorManger(this, *error,
                                  {.route = QStringLiteral("PrintScreen _loadSettings error"),
                                   .showSnackbar = true,
                                   .title = QStringLiteral("خطا در بارگذاری تنظیمات چاپ")});

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    settingsView_ = new QWidget(stack_);
    auto *view = new QVBoxLayout(settingsView_);
    view->setContentsMargins(0, 0, 0, 0);
    view->setSpacing(0);
    auto *reset = new QToolButton(settingsView_);
    reset->setObjectName(QStringLiteral("resetButton"));
    reset->setIcon(KitStyle::icon(QStringLiteral("undo"), QColor(0xFF, 0xAB, 0x40), 22));
    reset->setToolTip(QStringLiteral("بازنشانی تنظیمات"));
    reset->setAccessibleName(QStringLiteral("بازنشانی تنظیمات"));
    reset->setAutoRaise(true);
    connect(reset, &QToolButton::clicked, this, [this] { askReset(); });
    auto *back = new QToolButton(settingsView_);
    back->setIcon(KitStyle::icon(QStringLiteral("arrow_forward"), Qt::white, 22));
    back->setToolTip(QStringLiteral("بازگشت"));
    back->setAccessibleName(QStringLiteral("بازگشت"));
    back->setAutoRaise(true);
    // The flush comes first, so that the last edit is handed over before the listeners of closed()
    // react and before the route is popped.
    connect(back, &QToolButton::clicked, this, [this] {
        controller_->flush();
        emit closed();
        utils::popFunction(this);
    });
    auto *appBar = new QFrame(settingsView_);
    appBar->setObjectName(QStringLiteral("printAppBar"));
    appBar->setStyleSheet(QStringLiteral("QFrame#printAppBar { background: rgba(0, 0, 0, 222); }"
                                         "QToolButton:focus { border: 2px solid #FFAB40; border-radius: 6px; }"));
    appBar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(appBar);
    barRow->setContentsMargins(8, 0, 8, 0);
    auto *title = new QLabel(QStringLiteral("تنظیمات چاپ"), appBar);
    title->setObjectName(QStringLiteral("printTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: bold;"));
    barRow->addWidget(back);
    barRow->addWidget(title, 1);
    barRow->addWidget(reset);
    back->setParent(appBar);
    reset->setParent(appBar);
    view->addWidget(appBar);

    auto *bodyHost = new GradientBody(settingsView_);
    auto *bodyGrid = new QGridLayout(bodyHost);
    bodyGrid->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(bodyHost);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this the viewport would paint its own background over the gradient of the body.
    scroll_->viewport()->setAutoFillBackground(false);
    // The scroll area and the output bar share grid cell (0, 0), so the bar lies over the foot of
    // the list instead of taking height from it. The bar is created after the scroll area and is
    // therefore stacked above it. The page keeps clear of it with its bottom margin, set in
    // rebuild().
    bodyGrid->addWidget(scroll_, 0, 0);
    outputBar_ = new ShadedBar(bodyHost);
    outputBar_->setFixedHeight(70);
    bodyGrid->addWidget(outputBar_, 0, 0, Qt::AlignBottom);
    // Where the last output went, with what was printed otherwise than asked: a strip
    // under the output buttons, shown after an output until it is closed.
    report_ = new QWidget(settingsView_);
    report_->setObjectName(QStringLiteral("outputReportStrip"));
    report_->setStyleSheet(QStringLiteral("QWidget#outputReportStrip { background: black; }"));
    report_->setAttribute(Qt::WA_StyledBackground);
    auto *reportPlace = new QHBoxLayout(report_);
    reportPlace->setContentsMargins(12, 6, 12, 8);
    auto *card = new QFrame(report_);
    card->setObjectName(QStringLiteral("outputReport"));
    card->setStyleSheet(QStringLiteral("QFrame#outputReport { background: white; border-radius: 14px;"
                                       " border: 1px solid #E0E0E0; }"
                                       "QToolButton { border: 1px solid #ED921B; border-radius: 10px; padding: 4px 10px;"
                                       " color: #C95E00; background: white; }"
                                       "QToolButton:focus { border: 2px solid #543000; }"));
    card->setMaximumWidth(600);
    reportPlace->addWidget(card);
    auto *reportRow = new QHBoxLayout(card);
    reportRow->setContentsMargins(12, 8, 12, 8);
    reportText_ = new QLabel(card);
    reportText_->setObjectName(QStringLiteral("outputReportText"));
    reportText_->setWordWrap(true);
    reportText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    utils::copyAsItIs(reportText_);
    reportRow->addWidget(reportText_, 1);
    auto *openFolder = new QToolButton(card);
    openFolder->setObjectName(QStringLiteral("openOutputFolder"));
    openFolder->setText(QStringLiteral("باز کردن پوشه"));
    openFolder->setFocusPolicy(Qt::StrongFocus);
    // The path is read at the moment of the click, so the button opens the folder of the latest
    // output that showOutputReport() stored, not of the one known when the button was made.
    connect(openFolder, &QToolButton::clicked, this, [this] { PdfApi::openFolderOf(reportPath_, this); });
    reportRow->addWidget(openFolder);
    auto *closeReport = new QToolButton(card);
    closeReport->setObjectName(QStringLiteral("closeOutputReport"));
    closeReport->setText(QStringLiteral("بستن"));
    closeReport->setFocusPolicy(Qt::StrongFocus);
    connect(closeReport, &QToolButton::clicked, report_, &QWidget::hide);
    reportRow->addWidget(closeReport);
    report_->hide();
    view->addWidget(bodyHost, 1);
    view->addWidget(report_);
    stack_->addWidget(settingsView_);

    // Dragging the text scale changes only a value that structure() leaves out, so the texts are
    // refreshed and the slider stays alive under the pointer. Switching the page header on changes
    // the compared text, so the page is built again, which is how controls that depend on other
    // settings appear and vanish.
    connect(controller_.get(), &Ctl::changed, this, [this] {
        if (structure() != lastStructure_)
            scheduleRebuild();
        else
            refreshTexts();
    });
    // The list of fonts is not part of structure(), so the comparison made for changed() could not
    // notice a new font; this signal asks for the rebuild directly.
    connect(controller_.get(), &Ctl::fontsChanged, this, [this] { scheduleRebuild(); });
    connect(controller_.get(), &Ctl::previewRequested, this, &PrintScreen::showPreview);
    connect(controller_.get(), &Ctl::outputReady, this, &PrintScreen::showOutputReport);
    // The group names offered in section 0 come from the ware provider and are not part of
    // structure() either, hence the direct rebuild.
    connect(&AppProviders::ware(), &WareProvider::changed, this, [this] { scheduleRebuild(); });
    // Called directly and not through scheduleRebuild(), so the controls exist as soon as the
    // constructor returns.
    rebuild();
}

// The last change was kept as the screen went out of sight (hideEvent).
PrintScreen::~PrintScreen() = default;

// A text fingerprint of what decides the look of the page; two equal texts mean that a rebuild
// would add nothing refreshTexts() does not cover. A new setting is included by itself through the
// JSON. If its control is typed in or dragged, its key has to be added to the erased ones, or the
// control would be replaced in the middle of the edit.
QString PrintScreen::structure() const
{
    // Everything the controls show but the typed values (kept while typing and dragging)
    // and the colours (the colour card keeps its chosen slot and is given new colours).
    JsonMap json = controller_->record()->toJson();
    for (const char *key : {"textScale", "fileName", "containerHeight", "containerWidth", "columnWidths",
                            "tableBackgroundColor", "alternateRowColor", "tableBorderColor", "itemBackgroundColor"})
        json.erase(key);
    // The selected tags, the selected categories and the inverted sort are not read from the
    // record, so they are appended one by one. The address of the record is added too, so that a
    // record swapped for another one counts as a change even when both have the same contents.
    return QString::fromStdString(json.dump()) + u'|' + controller_->selectedTags().join(u',') + u'|'
        + controller_->selectedCategories().join(u',') + u'|' + QString::number(qintptr(controller_->record().get()))
        + u'|' + QString::number(AppProviders::value().invertSort());
}

// Gathers the requests of one turn of the event loop into a single rebuild: a changed() and a
// fontsChanged() in a row queue one timer, the second call returning at once. The delay also lets
// the control whose signal led here finish its handler before it is replaced. The timer has the
// screen as its context, so it does not fire into a destroyed screen.
void PrintScreen::scheduleRebuild()
{
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change raised while the page is being built can
        // queue another one instead of being swallowed.
        rebuildPending_ = false;
        rebuild();
    });
}

// Replaces the whole content of the scroll area. It runs in three steps: note the scroll places
// and the focus while the old controls still exist, build the new page from the controller's
// present state, then swap the pages and restore what was noted.
void PrintScreen::rebuild()
{
    const int scrolled = scroll_->verticalScrollBar()->value();
    // On the first build there is no strip yet, so it starts at 0. Afterwards the place goes
    // through stripScrolled_ to the startAt() call in buildTemplateCard().
    const int stripScrolled = template_ ? template_->horizontalScrollBar()->value() : 0;
    QWidget *focused = focusWidget();
    const QString focusedName = focused ? focused->objectName() : QString();
    const QString focusedChip = focused ? focused->property("chipLabel").toString() : QString();
    // Taken before the controls are made, so that a change arriving later is compared with the
    // state this page was built from.
    lastStructure_ = structure();
    stripScrolled_ = stripScrolled;
    // These containers refer to controls of the page about to go and are filled again by the
    // builders below; without clearing, each rebuild would add to the old entries.
    chips_.clear();
    fieldChips_.clear();
    sections_.clear();
    quickChips_.clear();
    sliders_.clear();
    columns_.clear();
    segments_.clear();
    imagePickers_.clear();
    // These three controls are built only under a condition (a guide address, or a selection of
    // wares or not), so they are reset here; otherwise a page without them would keep pointing at
    // the old ones.
    categoryPicker_ = nullptr;
    guide_ = nullptr;
    banner_ = nullptr;

    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("printHolder"));
    holder->setStyleSheet(QStringLiteral("QWidget#printHolder { background: transparent; }"));
    auto *centre = new QHBoxLayout(holder);
    // The bottom margin of 100 is larger than the 70 of the output bar lying over the list, so the
    // last section can be scrolled fully clear of the buttons, with 30 pixels to spare.
    centre->setContentsMargins(12, 10, 12, 100);
    auto *content = new QWidget(holder);
    content->setMaximumWidth(600);
    content->setStyleSheet(QString());
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);

    if (controller_->isSelection()) {
        banner_ = new QLabel(controller_->bannerText(), content);
        banner_->setObjectName(QStringLiteral("selectionBanner"));
        banner_->setStyleSheet(QStringLiteral("QLabel { background: rgba(76, 175, 80, 235); color: white;"
                                              " border: 1px solid rgba(27, 94, 32, 120); border-radius: 14px;"
                                              " padding: 10px; font-size: 14px; font-weight: bold; }"));
        list->addWidget(banner_);
        list->addSpacing(12);
    }
    list->addWidget(buildTemplateCard(content));
    list->addSpacing(10);
    list->addWidget(buildQuickBar(content));
    list->addSpacing(14);

    struct Spec {
        QString icon;
        QString title;
        QColor accent;
        QWidget *(PrintScreen::*build)(QWidget *);
    };
    // The place in this table is the section's number everywhere else: in open_, in the
    // controller's summary(), in the object name and in the name of the builder. Reordering the
    // rows means changing all of these together.
    const Spec specs[] = {
        {QStringLiteral("settings"), QStringLiteral("تنظیمات عمومی"), orange, &PrintScreen::buildSection0},
        {QStringLiteral("receipt"), QStringLiteral("نمایش بخش‌های اصلی"), teal, &PrintScreen::buildSection1},
        {QStringLiteral("sort"), QStringLiteral("فیلدهای اطلاعاتی کالا (بسته به قالب)"), indigo, &PrintScreen::buildSection2},
        {QStringLiteral("edit"), QStringLiteral("استایل متن و ترتیب"), purple, &PrintScreen::buildSection3},
        {QStringLiteral("crop"), QStringLiteral("ابعاد آیتم‌ها (میلی‌متر)"), brown, &PrintScreen::buildSection4},
        {QStringLiteral("star"), QStringLiteral("تنظیمات رنگ و استایل"), pink, &PrintScreen::buildSection5},
        {QStringLiteral("analytics"), QStringLiteral("عرض ستون‌ها"), blueGrey, &PrintScreen::buildSection6},
        {QStringLiteral("image"), QStringLiteral("مدیریت تصاویر"), cyan, &PrintScreen::buildSection7},
        {QStringLiteral("redo"), QStringLiteral("پشتیبان‌گیری از تنظیمات"), blueGrey, &PrintScreen::buildSection8},
    };
    // The bound has to follow the number of rows in the table above. Each section's tap handler
    // copies `i`, since the loop variable is gone by the time of a tap.
    for (int i = 0; i < 9; ++i) {
        auto *section = new SettingsAccordionSection(specs[i].icon, specs[i].title, specs[i].accent,
                                                     [this, i] { toggleSection(i); }, content);
        section->setObjectName(QStringLiteral("section%1").arg(i));
        // White cards over the warm body.
        section->setStyleSheet(QStringLiteral("SettingsAccordionSection#section%1 { background: white;"
                                              " border-radius: 16px; }").arg(i));
        // The builder is read into a local before the call: GCC's bounds check misreads the
        // index of a member-function call made straight through an array element.
        const auto build = specs[i].build;
        section->addChild((this->*build)(section));
        // All nine bodies are built even when closed; open_ belongs to the screen and not to the
        // page, so the sections that were open come back open after a rebuild.
        section->setExpanded(open_.contains(i));
        section->setSummary(controller_->summary(i));
        sections_ << section;
        list->addWidget(section);
        list->addSpacing(10);
    }
    list->addStretch();
    // The content is capped at 600 wide and has the whole stretch factor, so it fills a narrow
    // window. Once it reaches the cap, the two stretches share the rest and centre it: in a
    // viewport 824 wide, the margins of 12 leave 800, the content takes 600 and each side gets
    // 100.
    centre->addStretch();
    centre->addWidget(content, 100);
    centre->addStretch();

    // setWidget() deletes the widget it replaces on the spot. Taking the old page out first passes
    // it to this function, and deleteLater() then keeps its controls alive until the event loop is
    // reached again.
    QWidget *old = scroll_->takeWidget();
    scroll_->setWidget(holder);
    if (old)
        old->deleteLater();
    // The output bar is outside the scrolled page, but its buttons depend on the chosen template,
    // so it is renewed with each rebuild.
    buildOutputBar();
    scroll_->verticalScrollBar()->setValue(scrolled);
    // Focus stays on the control that made the change.
    const QList<QWidget *> all = holder->findChildren<QWidget *>();
    // The old control is gone, so its successor is looked up: by the chip label if the focused
    // control had one, otherwise by the object name. The first match takes the focus. When neither
    // was known, the focus is left alone, which is why a control that should keep it needs a
    // stable name.
    for (QWidget *w : all) {
        if ((!focusedChip.isEmpty() && w->property("chipLabel").toString() == focusedChip)
            || (focusedChip.isEmpty() && !focusedName.isEmpty() && w->objectName() == focusedName)) {
            w->setFocus();
            break;
        }
    }
}

// The light path for changes that structure() ignores. It writes the present values into the
// existing controls: the section summaries, the sliders under their holder keys and the colour
// slots. Nothing is created or deleted, so a drag in progress goes on.
void PrintScreen::refreshTexts()
{
    for (int i = 0; i < sections_.size(); ++i)
        sections_[i]->setSummary(controller_->summary(i));
    for (auto it = sliders_.begin(); it != sliders_.end(); ++it)
        it.value()->setValue(controller_->sliderValue(Holder(it.key())));
    if (colours_)
        colours_->setSlots(colourSlots());
}

// Flips the section's membership in open_ and updates that one section in place. The open state is
// not part of structure(), so no rebuild is involved; the set is what rebuild() reads later. An
// index without a section changes the set but no control.
void PrintScreen::toggleSection(int index)
{
    if (open_.contains(index))
        open_.remove(index);
    else
        open_.insert(index);
    if (SettingsAccordionSection *s = sections_.value(index)) {
        s->setExpanded(open_.contains(index));
        s->setSummary(controller_->summary(index));
    }
}

// A tap on a card does not move the mark directly: the new printType goes to the controller, the
// changed settings lead to a rebuild, and the new strip is made with that key marked.
QWidget *PrintScreen::buildTemplateCard(QWidget *parent)
{
    auto *card = new SettingsSectionCard(QStringLiteral("star"), QStringLiteral("قالب چاپ"), orange, parent);
    card->setObjectName(QStringLiteral("templateCard"));
    card->setStyleSheet(QStringLiteral("SettingsSectionCard#templateCard { background: white; border-radius: 18px; }"));
    template_ = new PrintTemplateSelector(
        [](const QString &key) { return templateTitle(key); },
        [this](const QString &key) { controller_->change([&](Fields &f) { f.printType = key; }); },
        controller_->settings().printType, card);
    template_->setObjectName(QStringLiteral("templateSelector"));
    template_->startAt(stripScrolled_);
    card->addChild(template_);
    return card;
}

// The orientation and image fit chips are drawn inactive on purpose of their label: it names the
// current state and is read from the controller when the bar is built. The page number chip has a
// fixed label and shows its state as active or not. They are kept in quickChips_, apart from the
// chips that chip() searches.
QWidget *PrintScreen::buildQuickBar(QWidget *parent)
{
    auto *bar = new QuickShortcutBar(parent);
    bar->setObjectName(QStringLiteral("quickBar"));
    auto add = [&](const QString &name, const QString &icon, const QString &label, bool active,
                   std::function<void()> tap) {
        auto *chip = new QuickShortcutChip(icon, label, std::move(tap), active, bar);
        chip->setObjectName(name);
        bar->addChip(chip);
        quickChips_ << chip;
    };
    add(QStringLiteral("orientationChip"), QStringLiteral("receipt"), controller_->orientationLabel(), false,
        [this] { controller_->toggleOrientation(); });
    add(QStringLiteral("imageFitChip"), QStringLiteral("image"), controller_->imageFitLabel(), false,
        [this] { controller_->toggleImageFit(); });
    add(QStringLiteral("pageNumberChip"), QStringLiteral("done"), QStringLiteral("شماره صفحه"),
        controller_->pageNumbersOn(), [this] { controller_->togglePageNumbers(); });
    return bar;
}

// Every chip made here is entered in chips_ and named "chip:" plus its label. That name is the key
// chip() searches for, so a changed label also changes how the chip is found.
ModernToggleChip *PrintScreen::toggleChip(const QString &label, const QString &icon, bool value,
                                          std::function<void(bool)> onChanged, const QColor &accent, QWidget *parent)
{
    auto *chip = new ModernToggleChip(label, icon, value, std::move(onChanged), accent, parent);
    chip->setObjectName(QStringLiteral("chip:") + label);
    // Room for the bold Persian caption, which the chip's own measure cuts short.
    chip->setMinimumWidth(chip->sizeHint().width() + 24);
    chips_ << chip;
    return chip;
}

// Searches in the order the chips were built, section by section, and returns the first with that
// label, or null when the current settings show none. The quick chips are not searched, so the
// page number label is not matched by the chip in the quick bar.
ModernToggleChip *PrintScreen::chip(const QString &label) const
{
    for (ModernToggleChip *c : chips_)
        if (c->objectName() == QStringLiteral("chip:") + label)
            return c;
    return nullptr;
}

QWidget *PrintScreen::buildSection0(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QWidget *box = column(parent, &layout);
    const QString address = tutorialAddress();
    if (!address.isEmpty()) {
        // The address is copied into the handler, so the button opens the one that was current
        // when the page was built.
        auto *guide = new ActionButton([this, address] { utils::urlLauncher(this, address); },
                                       {.label = QStringLiteral("راهنمای تصویری"),
                                        .icon = QStringLiteral("info"),
                                        .bgColor = Qt::white,
                                        .borderColor = orange,
                                        .height = 36,
                                        .iconColor = orange,
                                        .labelColor = QColor(0x21, 0x21, 0x21)},
                                       box);
        guide->setObjectName(QStringLiteral("guideButton"));
        guide_ = guide;
        layout->addWidget(guide);
    }
    // A screen opened for a selection of wares shows the banner at the top instead of a category
    // choice; the tag filter below is offered in both cases.
    if (!controller_->isSelection()) {
        QStringList groups;
        try {
            groups = AppProviders::ware().groupList();
        } catch (const std::exception &) {
            // The category boxes are not open (a screen made before the store): no groups.
        }
        categoryPicker_ = new CategoryPicker(
            QStringLiteral("انتخاب دسته‌بندی"), groups, controller_->selectedCategories(),
            Ctl::allGroup, [this](const QStringList &chosen) { controller_->setSelectedCategories(chosen); }, box);
        categoryPicker_->setObjectName(QStringLiteral("categoryPicker"));
        layout->addWidget(categoryPicker_);
    }
    tags_ = new TagsFilterBar([this](const QStringList &t) { controller_->setSelectedTags(t); },
                              controller_->selectedTags(), box);
    layout->addWidget(tags_);
    auto *shop = new ActionButton([this] { utils::goTo(this, QStringLiteral("/ShopInfoScreen")); },
                                  {.label = QStringLiteral("جزئیات فروشگاه"),
                                   .icon = QStringLiteral("receipt"),
                                   .bgColor = QColor(0, 0, 0, 222),
                                   .borderColor = QColor(0xFF, 0xC1, 0x07),
                                   .height = 36,
                                   .iconColor = QColor(0xFF, 0xC1, 0x07),
                                   .iconSize = 15},
                                  box);
    shop->setObjectName(QStringLiteral("shopButton"));
    layout->addWidget(shop);
    return box;
}

// The controls take their start values from `s`, a reference into the controller's settings that
// is used only while building. The handlers go through the controller again and never keep it, so
// they do not depend on the record staying the same object.
QWidget *PrintScreen::buildSection1(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QWidget *box = column(parent, &layout);
    const Fields &s = controller_->settings();
    auto *chipsHolder = new QWidget(box);
    auto *flow = new FlowLayout(8, 8, chipsHolder);
    struct Toggle {
        QString label;
        QString icon;
        bool value;
        std::function<void(Fields &, bool)> store;
    };
    // Each row joins the value to show with the function that writes it back. An unset optional
    // setting is shown as off here, but it stays unset in the record until the chip is used.
    const Toggle toggles[] = {
        {QStringLiteral("نمایش سرصفحه"), QStringLiteral("up"), s.showHeader, [](Fields &f, bool v) { f.showHeader = v; }},
        {QStringLiteral("نمایش فوتر"), QStringLiteral("down"), s.showFooter, [](Fields &f, bool v) { f.showFooter = v; }},
        {QStringLiteral("نمایش دسته‌ای"), QStringLiteral("sort"), s.separateGroups, [](Fields &f, bool v) { f.separateGroups = v; }},
        {QStringLiteral("نمایش تصویر دسته‌بندی"), QStringLiteral("person"), s.showCategoryImage.value_or(false),
         [](Fields &f, bool v) { f.showCategoryImage = v; }},
        {QStringLiteral("گروه‌ها در صفحات جدا"), QStringLiteral("receipt"), s.separatePagesForGroups.value_or(false),
         [](Fields &f, bool v) { f.separatePagesForGroups = v; }},
    };
    for (const Toggle &t : toggles) {
        // The handler needs its own copy of the function: `t` refers to an entry of a local array
        // that ends with this method.
        auto store = t.store;
        flow->addWidget(toggleChip(t.label, t.icon, t.value,
                                   [this, store](bool v) { controller_->change([&](Fields &f) { store(f, v); }); },
                                   teal, chipsHolder));
    }
    layout->addWidget(chipsHolder);

    QHBoxLayout *selectors = nullptr;
    QWidget *selectorRow = row(box, &selectors);
    auto *orientation = new ModernSelectorField(
        QStringLiteral("redo"), QStringLiteral("جهت صفحه"), s.pageOrientation,
        {QStringLiteral("portrait"), QStringLiteral("landscape")},
        [this](const QString &v) { controller_->change([&](Fields &f) { f.pageOrientation = v; }); }, teal,
        {QStringLiteral("عمودی"), QStringLiteral("افقی")}, selectorRow);
    orientation->setObjectName(QStringLiteral("orientationSelector"));
    // A record without a page size shows A4. This is a display default: nothing is written until
    // another size is chosen.
    auto *pageSize = new ModernSelectorField(
        QStringLiteral("receipt"), QStringLiteral("اندازه برگه"), s.pageSize.value_or(QStringLiteral("A4")),
        Ctl::pageSizes(), [this](const QString &v) { controller_->change([&](Fields &f) { f.pageSize = v; }); }, teal,
        {}, selectorRow);
    pageSize->setObjectName(QStringLiteral("pageSizeSelector"));
    selectors->addWidget(orientation, 1);
    selectors->addWidget(pageSize, 1);
    layout->addWidget(selectorRow);

    // Each keystroke goes to the controller's holder and the end of editing triggers the flush.
    // The file name is one of the keys structure() leaves out, so typing does not rebuild the
    // field and lose the cursor.
    fileName_ = new ModernTextInput(QStringLiteral("نام فایل خروجی"), controller_->holder(Holder::fileName),
                                    [this](const QString &t) { controller_->setHolder(Holder::fileName, t); }, box);
    fileName_->setObjectName(QStringLiteral("fileNameField"));
    connect(fileName_, &ModernTextInput::editingFinished, this, [this] { controller_->flush(); });
    layout->addWidget(fileName_);

    // Two nested conditions: the chip exists only if the shop uses a second currency, and the mode
    // selector only if that chip is on. Using the chip changes the record, so the rebuild that
    // follows adds or removes the selector. The mode's captions are listed in the same order as
    // its keys, for example the second one, both currencies side by side, for "alongside".
    if (controller_->shop().useAlternativeCurrency.value_or(false)) {
        layout->addWidget(toggleChip(QStringLiteral("ارز دوم در PDF"), QStringLiteral("wallet"), s.showAlternativeCurrency,
                                     [this](bool v) { controller_->change([&](Fields &f) { f.showAlternativeCurrency = v; }); },
                                     teal, box),
                          0, Qt::AlignRight);
        if (s.showAlternativeCurrency) {
            auto *mode = new ModernSelectorField(
                QStringLiteral("redo"), QStringLiteral("نحوه نمایش ارز در PDF"), s.alternativeCurrencyMode,
                {QStringLiteral("replace"), QStringLiteral("alongside"), QStringLiteral("primaryOnly"),
                 QStringLiteral("secondaryFirst")},
                [this](const QString &v) { controller_->change([&](Fields &f) { f.alternativeCurrencyMode = v; }); },
                teal,
                {QStringLiteral("فقط ارز دوم"), QStringLiteral("ارز دوم کنار ارز اصلی"), QStringLiteral("فقط ارز اصلی"),
                 QStringLiteral("ارز دوم اصلی، ارز اول فرعی")},
                box);
            mode->setObjectName(QStringLiteral("currencyModeSelector"));
            layout->addWidget(mode);
        }
    }
    return box;
}

// Which chips appear is decided by the controller's fieldChips(). A chip ignores the value it
// reports and passes its row number, so the controller does the switching. The row number is
// copied, as `c` does not outlive the loop. The minimum height keeps the section from collapsing
// when the list is empty.
QWidget *PrintScreen::buildSection2(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setMinimumHeight(10);
    auto *flow = new FlowLayout(8, 8, holder);
    for (const Ctl::FieldChip &c : controller_->fieldChips()) {
        const int rowNumber = c.row;
        auto *chip = toggleChip(c.label, QStringLiteral("done"), c.on,
                                [this, rowNumber](bool) { controller_->toggleFieldChip(rowNumber); }, indigo, holder);
        flow->addWidget(chip);
        fieldChips_ << chip;
    }
    return holder;
}

QWidget *PrintScreen::buildSection3(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QWidget *box = column(parent, &layout);
    const Fields &s = controller_->settings();
    QHBoxLayout *fontLayout = nullptr;
    QWidget *fontRow = row(box, &fontLayout, 8);
    font_ = new ModernSelectorField(
        QStringLiteral("edit"), QStringLiteral("قلم چاپ"), s.pdfFont, controller_->fonts(),
        [this](const QString &v) { controller_->change([&](Fields &f) { f.pdfFont = v; }); }, purple, {}, fontRow);
    font_->setObjectName(QStringLiteral("fontSelector"));
    fontLayout->addWidget(font_, 1);
    auto *manage = new ActionButton([this] { openFontManager(); },
                                    {.label = QStringLiteral("مدیریت فونت‌ها"),
                                     .icon = QStringLiteral("settings"),
                                     .bgColor = indigo,
                                     .borderColor = QColor(0, 0, 0, 138),
                                     .height = 44,
                                     .iconSize = 15},
                                    fontRow);
    manage->setObjectName(QStringLiteral("fontManagerButton"));
    fontLayout->addWidget(manage);
    layout->addWidget(fontRow);

    layout->addWidget(sliderRow(Holder::textScale, QStringLiteral("search"), QStringLiteral("مقیاس متن"), purple, box));

    QHBoxLayout *sortLayout = nullptr;
    QWidget *sortRow = row(box, &sortLayout, 8);
    // The captions are made by walking the same key list that is given to the selector, so both
    // lists have equal length and order.
    QStringList sortLabels;
    for (const QString &key : Ctl::sortKeys())
        sortLabels << translators::sortTranslate(this, key);
    auto *sort = new DropListModel(
        Ctl::sortKeys(), [this](const QString &key) { controller_->setSortKey(key); }, controller_->sortLabel(),
        {.width = 200, .height = 45, .label = ::t().sortBy(), .translatedList = sortLabels,
         .showInvertSortCheckBox = true},
        sortRow);
    sort->setObjectName(QStringLiteral("sortSelector"));
    sortLayout->addWidget(sort);
    if (controller_->sortLabel() == QLatin1String("custom")) {
        auto *apply = new QToolButton(sortRow);
        apply->setObjectName(QStringLiteral("customSortButton"));
        apply->setIcon(KitStyle::icon(QStringLiteral("sort"), QColor(0x44, 0x8A, 0xFF), 22));
        apply->setToolTip(QStringLiteral("سفارشی"));
        apply->setAccessibleName(QStringLiteral("سفارشی"));
        apply->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,222); border-radius: 12px;"
                                            " padding: 6px; } QToolButton:focus { border: 2px solid #448AFF; }"));
        connect(apply, &QToolButton::clicked, this,
                [this] { UserMessages::showSnack(this, Ctl::customSortApplied, SnackType::normal); });
        sortLayout->addWidget(apply);
    }
    sortLayout->addStretch();
    layout->addWidget(sortRow);

    layout->addWidget(caption(QStringLiteral("جهت متن PDF"), box));
    // The positions are what textDirIndex() and setTextDirIndex() exchange: 0 is LTR, 1 the
    // default and 2 RTL. Icons, labels and the controller have to be kept in the same order.
    layout->addWidget(segmented(QStringLiteral("textDirection"),
                                {QStringLiteral("arrow_forward"), QStringLiteral("edit"), QStringLiteral("arrow_back")},
                                {QStringLiteral("LTR"), QStringLiteral("پیش‌فرض"), QStringLiteral("RTL")},
                                controller_->textDirIndex(), [this](int p) { controller_->setTextDirIndex(p); }, purple,
                                box));
    return box;
}

// The two size sliders are built for every template; the column choice is added for "imagesOnly"
// alone. Choosing another template changes printType, and the rebuild that follows adds or drops
// it.
QWidget *PrintScreen::buildSection4(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QWidget *box = column(parent, &layout);
    auto *note = new QLabel(
        QStringLiteral("این عرض/ارتفاع، اندازه‌ی تصویر در قالب‌های کاتالوگ، جمع‌وجور و تمام‌صفحه را تعیین می‌کند."), box);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: rgba(0,0,0,115); font-size: 11px;"));
    layout->addWidget(note);
    layout->addWidget(sliderRow(Holder::height, QStringLiteral("up"), QStringLiteral("ارتفاع"), brown, box));
    layout->addWidget(sliderRow(Holder::width, QStringLiteral("arrow_back"), QStringLiteral("عرض"), brown, box));
    if (controller_->settings().printType == QLatin1String("imagesOnly")) {
        layout->addWidget(caption(QStringLiteral("تعداد ستون (گالری تصاویر)"), box));
        // Position 0 stands for one column, 1 for two and 2 for three, so the index is one less
        // than the number of columns.
        layout->addWidget(segmented(QStringLiteral("imagesOnlyColumns"),
                                    {QStringLiteral("receipt"), QStringLiteral("analytics"), QStringLiteral("star")},
                                    {QStringLiteral("۱ ستون"), QStringLiteral("۲ ستون"), QStringLiteral("۳ ستون")},
                                    controller_->imagesOnlyColumnsIndex(),
                                    [this](int p) { controller_->setImagesOnlyColumnsIndex(p); }, brown, box));
    }
    return box;
}

QWidget *PrintScreen::buildSection5(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QWidget *box = column(parent, &layout);
    const Fields &s = controller_->settings();
    auto *chipsHolder = new QWidget(box);
    auto *flow = new FlowLayout(8, 8, chipsHolder);
    struct Toggle {
        QString label;
        QString icon;
        bool value;
        std::function<void(Fields &, bool)> store;
    };
    // An unset date, header border or rounded image setting is shown as on, while unset page
    // numbers are shown as off. The defaults differ per row, so they have to be checked one by one
    // when a setting is added.
    const Toggle toggles[] = {
        {QStringLiteral("نمایش تاریخ فعلی"), QStringLiteral("calendar"), s.showCurrentDate.value_or(true),
         [](Fields &f, bool v) { f.showCurrentDate = v; }},
        {QStringLiteral("حاشیه دور هدر"), QStringLiteral("crop"), s.showHeaderBorder.value_or(true),
         [](Fields &f, bool v) { f.showHeaderBorder = v; }},
        {QStringLiteral("تصاویر با حاشیه گرد"), QStringLiteral("image"), s.isCircle.value_or(true), [](Fields &f, bool v) { f.isCircle = v; }},
        {QStringLiteral("رنگ متن روشن (برای پس‌زمینه‌های تیره)"), QStringLiteral("star"), s.useBrightText,
         [](Fields &f, bool v) { f.useBrightText = v; }},
        {QStringLiteral("متن سرصفحه روشن"), QStringLiteral("star"), s.headerTextBright, [](Fields &f, bool v) { f.headerTextBright = v; }},
        {QStringLiteral("شماره صفحه"), QStringLiteral("done"), s.showPageNumbers.value_or(false),
         [](Fields &f, bool v) { f.showPageNumbers = v; }},
    };
    for (const Toggle &t : toggles) {
        auto store = t.store;
        flow->addWidget(toggleChip(t.label, t.icon, t.value,
                                   [this, store](bool v) { controller_->change([&](Fields &f) { store(f, v); }); },
                                   pink, chipsHolder));
    }
    layout->addWidget(chipsHolder);
    layout->addWidget(caption(QStringLiteral("نوع نمایش تصاویر"), box));
    layout->addWidget(segmented(QStringLiteral("imageFit"), {QStringLiteral("crop"), QStringLiteral("image")},
                                {QStringLiteral("کاور (پر کردن)"), QStringLiteral("کامل (اندازه محتوا)")},
                                controller_->imageFitIndex(), [this](int p) { controller_->setImageFitIndex(p); }, pink,
                                box));
    // refreshTexts() later gives this same card new slots when only a colour has changed, instead
    // of building another.
    colours_ = new ColorEditorCard(colourSlots(), pink, box);
    colours_->setObjectName(QStringLiteral("colourEditor"));
    layout->addWidget(colours_);
    return box;
}

// Makes a fresh list at each call, both for the new card and for refreshTexts(). A slot without a
// stored colour is left without one. The border is the one slot that cannot be removed, so it gets
// no onRemove handler; the others store "no colour" through it.
QList<ColorSlot> PrintScreen::colourSlots()
{
    struct Spec {
        QString label;
        Ctl::Colour slot;
        bool nullable;
    };
    const Spec specs[] = {
        {QStringLiteral("رنگ پس‌زمینه"), Ctl::Colour::background, true},
        {QStringLiteral("رنگ ردیف متناوب"), Ctl::Colour::alternateRow, true},
        {QStringLiteral("رنگ حاشیه"), Ctl::Colour::border, false},
        {QStringLiteral("رنگ پس‌زمینه کالا"), Ctl::Colour::itemBackground, true},
    };
    QList<ColorSlot> out;
    for (const Spec &spec : specs) {
        ColorSlot s;
        s.label = spec.label;
        s.icon = QStringLiteral("edit");
        if (const auto c = controller_->colour(spec.slot))
            s.color = QRgb(quint32(*c));
        const Ctl::Colour slot = spec.slot;
        // The colour is widened through an unsigned 32-bit value, so an opaque one stays positive:
        // 0xFFED921B reaches the controller as 4293759515. The cast a few lines above undoes this
        // by keeping the low 32 bits.
        s.onChanged = [this, slot](QRgb c) { controller_->setColour(slot, std::int64_t(quint32(c))); };
        s.nullable = spec.nullable;
        if (spec.nullable)
            s.onRemove = [this, slot] { controller_->setColour(slot, std::nullopt); };
        out << s;
    }
    return out;
}

// Lays the cells out three to a row: cell 4 goes to row 4 / 3 = 1 and column 4 % 3 = 1, both
// counted from 0. The widths are left out of structure(), so typing in one cell does not replace
// the grid.
QWidget *PrintScreen::buildSection6(QWidget *parent)
{
    auto *grid = new QWidget(parent);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (int i = 0; i < Ctl::columnCount; ++i) {
        const auto stored = controller_->settings().columnWidths.find(i);
        auto *cell = new ModernColumnWidthField(i, stored, [this, i](const QString &t) { controller_->typeColumn(i, t); },
                                                blueGrey, grid);
        cell->setObjectName(QStringLiteral("column%1").arg(i));
        cell->setMinimumHeight(40);
        // The typed text stays while the cell is being edited; the stored number shows after.
        connect(cell, &ModernColumnWidthField::editingFinished, this, [this, i, cell] {
            // First the flush, then the reading: the cell is to show the width as it stands in the
            // settings afterwards, which may differ from the text typed.
            controller_->flush();
            cell->setWidth(controller_->settings().columnWidths.find(i));
        });
        layout->addWidget(cell, i / 3, i % 3);
        columns_ << cell;
    }
    return grid;
}

QWidget *PrintScreen::buildSection7(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *flow = new FlowLayout(14, 14, holder);
    const Fields &s = controller_->settings();
    struct Picker {
        QString label;
        QString hint;
        std::optional<QString> Fields::*field;
    };
    // The rows hold pointers to members of the settings, so one pair of handlers serves all three
    // pictures: `f.*field` is the background, the watermark or the header path, depending on the
    // row. Choosing a picture stores its path, removing it makes the setting unset again.
    const Picker pickers[] = {
        {QStringLiteral("تصویر پس‌زمینه"), {}, &Fields::backgroundImagePath},
        {QStringLiteral("تصویر واترمارک"), {}, &Fields::watermarkImagePath},
        {QStringLiteral("تصویر سرصفحه"), QStringLiteral("ابعاد پیشنهادی 575x100"), &Fields::headerImagePath},
    };
    for (const Picker &p : pickers) {
        auto field = p.field;
        auto *picker = new ModernImagePicker(
            p.label, s.*field, [this, field](const QString &path) { controller_->change([&](Fields &f) { f.*field = path; }); },
            [this, field] { controller_->change([&](Fields &f) { f.*field = std::nullopt; }); }, p.hint, cyan, holder);
        flow->addWidget(picker);
        imagePickers_ << picker;
    }
    // The cover stands apart from the loop because it uses another kind of picker, captioned for a
    // picture or a PDF; its value is stored and cleared in the same way.
    cover_ = new CustomFilePicker(
        s.coverPagePath, QStringLiteral("کاور صفحه اول"), QStringLiteral("تصویر یا PDF"),
        [this](const QString &path) { controller_->change([&](Fields &f) { f.coverPagePath = path; }); },
        [this] { controller_->change([&](Fields &f) { f.coverPagePath = std::nullopt; }); }, holder);
    cover_->setObjectName(QStringLiteral("coverPicker"));
    flow->addWidget(cover_);
    return holder;
}

QWidget *PrintScreen::buildSection8(QWidget *parent)
{
    QHBoxLayout *layout = nullptr;
    QWidget *box = row(parent, &layout, 10);
    auto *exportButton = new ActionButton([this] { controller_->exportSettingsZip(); },
                                          {.label = QStringLiteral("خروجی گرفتن (زیپ)"),
                                           .icon = QStringLiteral("up"),
                                           .bgColor = blueGrey,
                                           .borderColor = QColor(0, 0, 0, 138),
                                           .height = 40},
                                          box);
    exportButton->setObjectName(QStringLiteral("exportZipButton"));
    auto *importButton = new ActionButton([this] { controller_->importSettingsZip(); },
                                          {.label = QStringLiteral("بازیابی از زیپ"),
                                           .icon = QStringLiteral("down"),
                                           .bgColor = QColor(0, 0, 0, 222),
                                           .borderColor = blueGrey,
                                           .height = 40,
                                           .iconColor = blueGrey},
                                          box);
    importButton->setObjectName(QStringLiteral("importZipButton"));
    // Both buttons may grow sideways while their height stays fixed, so they fill the row
    // together.
    exportButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    importButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(exportButton);
    layout->addWidget(importButton);
    return box;
}

// Creates the switch and registers it in segments_ under `name`, which is also its object name.
// The names have to differ within one page, because a second entry with the same name would
// replace the first.
QWidget *PrintScreen::segmented(const QString &name, const QStringList &icons, const QStringList &labels,
                                int selected, std::function<void(int)> onChosen, const QColor &accent, QWidget *parent)
{
    auto *toggle = new IconSegmentedToggle(icons, labels, selected, std::move(onChosen), accent, parent);
    toggle->setObjectName(name);
    segments_.insert(name, toggle);
    return toggle;
}

// Range, steps, suffix and decimals come from the controller's sliderSpec(), so limits are changed
// there and not here. While dragging, each value goes to slide(); the flush waits for the release.
// The enum's number serves as key in sliders_, and refreshTexts() turns it back into a Holder.
QWidget *PrintScreen::sliderRow(Holder which, const QString &icon, const QString &label, const QColor &accent,
                                QWidget *parent)
{
    const Ctl::SliderSpec &spec = Ctl::sliderSpec(which);
    auto *field = new ModernSliderField(
        icon, label, controller_->sliderValue(which), spec.min, spec.max, spec.divisions, spec.suffix,
        [this, which](double v) { controller_->slide(which, v); }, accent, spec.decimals, parent);
    field->setObjectName(QStringLiteral("slider%1").arg(int(which)));
    connect(field, &ModernSliderField::released, this, [this] { controller_->flush(); });
    sliders_.insert(int(which), field);
    return field;
}

// Gives null for a holder that has no slider, such as the file name.
ModernSliderField *PrintScreen::slider(Holder which) const
{
    return sliders_.value(int(which));
}

// Fills the bar with two buttons for the social template and three for the others. The bar itself
// outlives the rebuilds, so its former contents have to be removed by hand.
void PrintScreen::buildOutputBar()
{
    // A widget takes no second layout while it has one, so the old one goes first. Deleting a
    // layout leaves its widgets in place, hence the separate removal of the buttons. On the first
    // call the layout is null, which delete accepts.
    delete outputBar_->layout();
    for (DynamicButton *b : outputButtons_)
        b->deleteLater();
    outputButtons_.clear();
    auto *layout = new QHBoxLayout(outputBar_);
    layout->setContentsMargins(12, 0, 12, 20);
    layout->setSpacing(8);
    struct Button {
        QString label;
        QString icon;
        QColor colour;
        std::function<bool()> run;
    };
    QList<Button> buttons;
    if (controller_->isSocial()) {
        buttons = {{QStringLiteral("دانلود پست"), QStringLiteral("image"), purpleAccent,
                    [this] { return controller_->runSocial(SocialFormat::Post); }},
                   {QStringLiteral("دانلود استوری"), QStringLiteral("image"), deepPurpleAccent,
                    [this] { return controller_->runSocial(SocialFormat::Story); }}};
    } else {
        buttons = {{QStringLiteral("پی دی اف"), QStringLiteral("receipt"), redAccent,
                    [this] { return controller_->runPdf(Ctl::PdfAction::open); }},
                   {QStringLiteral("اشتراک‌گذاری"), QStringLiteral("share"), indigoAccent,
                    [this] { return controller_->runPdf(Ctl::PdfAction::share); }},
                   {QStringLiteral("پیش‌نمایش"), QStringLiteral("search"), teal,
                    [this] { return controller_->runPdf(Ctl::PdfAction::preview); }}};
    }
    for (const Button &b : buttons) {
        auto run = b.run;
        auto *button = new DynamicButton(
            [this, run](std::function<void()> done) {
                // `done` tells the button that its work is over. Three cases: the output did not
                // start, so it ends at once; it started and is already over, so it ends at once
                // too, because waiting for a finished() that has passed would leave the button
                // busy; or it is still running, and the end is taken from the signal.
                if (!run()) {
                    done();
                    return;
                }
                if (!controller_->isBusy()) {
                    done();
                    return;
                }
                // The handler has to disconnect itself after one output, otherwise it would run
                // again for each later one. The connection is known only after connect() has
                // returned, so it is placed in shared storage that the lambda already holds.
                auto connection = std::make_shared<QMetaObject::Connection>();
                *connection = connect(controller_.get(), &Ctl::finished, this, [done, connection](const QString &) {
                    QObject::disconnect(*connection);
                    done();
                });
            },
            {.label = b.label,
             .icon = b.icon,
             .bgColor = QColor(0, 0, 0, 222),
             .iconColor = b.colour,
             .height = 40,
             .borderRadius = 20,
             .borderColor = b.colour},
            outputBar_);
        // outputButtonLabels() reads the label back out of this name, so the prefix has to be the
        // same in both places.
        button->setObjectName(QStringLiteral("output:") + b.label);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button);
        outputButtons_ << button;
    }
}

// Stores the path for the folder button and replaces the text of the previous report. The path
// takes the first line and each warning a line of its own, so an output with two warnings gives
// three lines. The strip then stays until its close button hides it.
void PrintScreen::showOutputReport(const QString &path, const QStringList &warnings)
{
    reportPath_ = path;
    QString text = QStringLiteral("ذخیره شد در: ") + BidiText::path(QDir::toNativeSeparators(path));
    for (const QString &w : warnings)
        text += QStringLiteral("\nهشدار: ") + w;
    reportText_->setText(text);
    report_->show();
    report_->raise();
}

// Cuts the prefix "output:", seven characters, off the object names given in buildOutputBar(), in
// the order of the buttons.
QStringList PrintScreen::outputButtonLabels() const
{
    QStringList labels;
    for (DynamicButton *b : outputButtons_)
        labels << b->objectName().mid(QStringLiteral("output:").size());
    return labels;
}

// Opens the question without blocking and returns the dialog at once; the reset happens later, in
// the confirm handler. The dialog deletes itself on closing, so the returned pointer must not be
// used after that.
CustomAlert *PrintScreen::askReset()
{
    // The confirm handler is passed to the constructor of the very dialog it has to close, before
    // its address is known. The shared pointer is filled in right after the construction, and the
    // QPointer in it turns null if the dialog is gone by the time the reset is done.
    auto holder = std::make_shared<QPointer<CustomAlert>>();
    auto *alert = new CustomAlert(
        resetQuestion,
        [this, holder] {
            controller_->reset();
            if (*holder)
                (*holder)->closeWith(false);
        },
        {}, nullptr, this);
    *holder = alert;
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
    return alert;
}

// The fonts are reloaded however the dialog ends, since finished() is sent for accepting and for
// rejecting alike. The dialog deletes itself on closing, so the returned pointer is good only
// until then.
FontManagerDialog *PrintScreen::openFontManager()
{
    auto *dialog = new FontManagerDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this] { controller_->reloadFonts(); });
    dialog->open();
    return dialog;
}

// Puts the preview into the stack beside the settings and brings it to the front; the settings
// page is kept, so it is as it was on return. An earlier preview is discarded first, so that
// previews do not pile up in the stack.
void PrintScreen::showPreview(const QString &path)
{
    if (preview_)
        preview_->deleteLater();
    preview_ = new PdfPreviewPage(path, stack_);
    stack_->addWidget(preview_);
    stack_->setCurrentWidget(preview_);
    // Runs inside a signal of the preview itself, so the page is switched first and the preview is
    // left to deleteLater() instead of being deleted on the spot.
    connect(preview_, &PdfPreviewPage::closed, this, [this] {
        stack_->setCurrentWidget(settingsView_);
        if (preview_)
            preview_->deleteLater();
    });
}

// Escape leaves the screen only while the settings are in front, so it does not close everything
// from within a preview. Keys not handled here go on to the base class. As with the back button,
// the flush precedes the pop.
void PrintScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && stack_->currentWidget() == settingsView_) {
        controller_->flush();
        utils::popFunction(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

// The destructor saves nothing, so this is the last point at which a pending edit is handed over.
// After the back button or Escape it follows a flush that has already run, so flush() has to cope
// with nothing being left to do.
void PrintScreen::hideEvent(QHideEvent *event)
{
    controller_->flush();
    QWidget::hideEvent(event);
}
