/*
 * Builds the invoice print settings screen and keeps its controls in step with one editor object
 * that holds the settings. A control's callback passes the new value to the editor, and refresh()
 * then sets the selectors, chips, pictures and section summaries from the editor's fields; number
 * texts and colour cards are updated separately. The editor has to load before the controls are
 * built, since they take their first values from it. A stack shows the loading text, the settings
 * or a preview. Some choices are flushed at once; hiding the page or saving flushes what is
 * pending.
 */
#include "invoice_print_settings_page.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/pdf/pdf_invoice_api.h"
#include "common/pdf_grok/modern_settings_widgets/color_editor_card.h"
#include "common/pdf_grok/modern_settings_widgets/font_manager_dialog.h"
#include "common/pdf_grok/modern_settings_widgets/modern_image_picker.h"
#include "common/pdf_grok/modern_settings_widgets/modern_selector_field.h"
#include "common/pdf_grok/modern_settings_widgets/pdf_preview_page.h"
#include "common/pdf_grok/modern_settings_widgets/settings_sections.h"
#include "common/widgets/check_button.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_app_bar.h"
#include "common/widgets/drop_list_model.h"
#include "common/widgets/dynamic_button.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

using Editor = InvoiceSettingsEditor;
using Number = InvoiceSettingsEditor::Number;

namespace {

const QColor cardAccent(0xED, 0x92, 0x1B);

InvoicePrintSettingsPage::PdfBuilder defaultBuilder()
{
    // The invoice in the configured paper, drawn with the stored settings.
    return [](const Bill &bill) { return PdfInvoiceApi(bill).generateConfiguredPdf(); };
}

// One builder for the whole process, created at first use and returned by reference, so replacing
// it affects every page, including open ones.
InvoicePrintSettingsPage::PdfBuilder &invoiceBuilder()
{
    static InvoicePrintSettingsPage::PdfBuilder builder = defaultBuilder();
    return builder;
}

// values() and labels() keep the order of the options, so entry i of one belongs to entry i of the
// other where a field takes both.
QStringList values(const QList<Editor::Option> &options)
{
    QStringList out;
    for (const auto &o : options)
        out << o.value;
    return out;
}

QStringList labels(const QList<Editor::Option> &options)
{
    QStringList out;
    for (const auto &o : options)
        out << o.label;
    return out;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px;"));
    return label;
}

} // namespace

// An empty builder restores the default, so previewInvoice() is never left with an empty function.
void InvoicePrintSettingsPage::setInvoiceBuilder(PdfBuilder builder)
{
    invoiceBuilder() = builder ? std::move(builder) : defaultBuilder();
}

// Loads, then builds, then refreshes, in that order. After a failed load the page stays on the
// loading text without controls: sections_ is empty, so a later refresh() returns at once.
InvoicePrintSettingsPage::InvoicePrintSettingsPage(Source source, QWidget *parent)
    : QWidget(parent), source_(std::move(source))
{
    setProperty("routeName", QStringLiteral("InvoicePrintSettingsPage"));
    editor_ = std::make_unique<Editor>(YurnBoxes::getInvoicePrintSettings(), Editor::FontLister{}, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);
    progress_ = new QLabel(QStringLiteral("در حال بارگذاری…"), this);
    progress_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(progress_);

    if (const std::optional<QString> error = editor_->load()) {
        // The progress indicator stays; the failure is on record.
        ErrorHandler::errorManger(this, *error,
                                  {.showSnackbar = true, .title = QStringLiteral("invoice-print-settings-load-error")});
        return;
    }
    buildControls();
    // Cleared only when the controls exist, because refresh() uses template_, font_ and others
    // without a null check.
    loading_ = false;
    refresh();
}

InvoicePrintSettingsPage::~InvoicePrintSettingsPage()
{
    // The fields outlive the editor (children go after the members): a field that loses
    // its focus as the page closes must not reach it.
    for (CounterTextfield *field : std::as_const(numbers_))
        if (field)
            field->lineEdit()->disconnect(this);
}

// Writes what is still pending when the page leaves the screen. Opening a preview does not come
// through here: it hides settingsView_ inside the stack, not the page.
void InvoicePrintSettingsPage::hideEvent(QHideEvent *event)
{
    if (editor_)
        editor_->flush();
    QWidget::hideEvent(event);
}

// Builds the bar, the scrolled sections and the foot bar. The sections must be built in the order
// 0, 1, 2, since sections_ and numbers_ are filled on the way and later read by position.
void InvoicePrintSettingsPage::buildControls()
{
    settingsView_ = new QWidget(this);
    auto *column = new QVBoxLayout(settingsView_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *reset = new QToolButton(settingsView_);
    reset->setIcon(KitStyle::icon(QStringLiteral("undo"), Qt::white, 22));
    reset->setToolTip(QStringLiteral("بازنشانی"));
    reset->setAccessibleName(QStringLiteral("بازنشانی"));
    reset->setAutoRaise(true);
    connect(reset, &QToolButton::clicked, this, [this] { askReset(); });
    auto *back = new QToolButton(settingsView_);
    back->setIcon(KitStyle::icon(QStringLiteral("arrow_forward"), Qt::white, 22));
    back->setToolTip(QStringLiteral("بازگشت"));
    back->setAccessibleName(QStringLiteral("بازگشت"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &InvoicePrintSettingsPage::closed);
    column->addWidget(new CustomAppBar(QStringLiteral("تنظیمات چاپ فاکتور"), {reset}, {back}, 70, settingsView_));

    auto *scroll = new QScrollArea(settingsView_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    holder->setObjectName(QStringLiteral("settingsHolder"));
    holder->setStyleSheet(QStringLiteral("QWidget#settingsHolder { background: #f4f5f7; }"));
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(10, 10, 10, 10);
    auto *content = new QWidget(holder);
    content->setMaximumWidth(720);
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(12);
    // Ties a heading to the method that builds its body, so the index i means the same in the
    // headings, open_, sections_ and the editor's summaries.
    struct Spec {
        QString icon;
        QString title;
        QWidget *(InvoicePrintSettingsPage::*build)();
    };
    const Spec specs[] = {
        {QStringLiteral("settings"), QStringLiteral("نمایش و قالب فاکتور"), &InvoicePrintSettingsPage::buildSection0},
        {QStringLiteral("star"), QStringLiteral("ظاهر، رنگ و چیدمان"), &InvoicePrintSettingsPage::buildSection1},
        {QStringLiteral("image"), QStringLiteral("تصاویر و واترمارک"), &InvoicePrintSettingsPage::buildSection2},
    };
    // i is captured by value, since the click comes long after the loop has ended.
    for (int i = 0; i < 3; ++i) {
        auto *section = new SettingsAccordionSection(specs[i].icon, specs[i].title, cardAccent,
                                                     [this, i] { toggleSection(i); }, content);
        // Read into a local first: GCC's bounds check misreads the index of a member-function
        // call made straight through an array element.
        const auto build = specs[i].build;
        section->addChild((this->*build)());
        sections->addWidget(section);
        sections_ << section;
    }
    // Room at the end so that the foot bar does not cover the last controls.
    sections->addSpacing(70);
    sections->addStretch();
    centre->addStretch();
    // The content takes the whole row up to its 720 pixel limit, then the side stretches share
    // what is left: in a row of 1000 pixels, 140 on each side.
    centre->addWidget(content, 100);
    centre->addStretch();
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    auto *foot = new QWidget(settingsView_);
    foot->setObjectName(QStringLiteral("footBar"));
    foot->setStyleSheet(QStringLiteral("QWidget#footBar { background: white; border-top: 1px solid #e0e0e0; }"));
    auto *footRow = new QHBoxLayout(foot);
    // Both foot buttons run their work to the end inside the click, so done() can follow directly.
    previewButton_ = new DynamicButton(
        [this](std::function<void()> done) {
            previewInvoice();
            done();
        },
        {.label = QStringLiteral("پیش‌نمایش"), .icon = QStringLiteral("image"), .height = 42}, foot);
    saveButton_ = new DynamicButton(
        [this](std::function<void()> done) {
            save();
            done();
        },
        {.label = QStringLiteral("ذخیره"), .icon = QStringLiteral("done"), .height = 42}, foot);
    previewButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    saveButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    footRow->addWidget(previewButton_);
    footRow->addWidget(saveButton_);
    column->addWidget(foot);

    stack_->addWidget(settingsView_);
    stack_->setCurrentWidget(settingsView_);
}

// The template is flushed at once, while the paper, the direction and the chips only change the
// record here and leave the writing to the editor and to later flushes.
QWidget *InvoicePrintSettingsPage::buildSection0()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    template_ = new ModernSelectorField(
        QStringLiteral("star"), QStringLiteral("انتخاب قالب"), editor_->fields().templateName,
        values(Editor::templateOptions()),
        [this](const QString &v) {
            editor_->change([&](auto &f) { f.templateName = v; });
            refresh();
            editor_->flush();
        },
        cardAccent, {}, box);
    column->addWidget(template_);
    pageSize_ = new ModernSelectorField(
        QStringLiteral("image"), QStringLiteral("اندازه صفحه / قالب چاپ"), Editor::paperKey(editor_->fields().pageSize),
        values(Editor::pageSizeOptions()),
        [this](const QString &v) {
            editor_->change([&](auto &f) { f.pageSize = v; });
            refresh();
        },
        cardAccent, labels(Editor::pageSizeOptions()), box);
    column->addWidget(pageSize_);
    orientation_ = new DropListModel(
        values(Editor::orientationOptions()),
        [this](const QString &v) {
            editor_->change([&](auto &f) { f.pageOrientation = v; });
            refresh();
        },
        editor_->fields().pageOrientation, {.label = QStringLiteral("جهت صفحه"),
                                            .translatedList = labels(Editor::orientationOptions())},
        box);
    column->addWidget(orientation_, 0, Qt::AlignRight);

    // A chip carries a pointer to the boolean field it stands for, used both for its first value
    // and in its callback. chips_ grows in list order, which refresh() and chip() rely on.
    auto chipCard = [this, box](const QString &title, const QList<Editor::Chip> &list) {
        auto *card = new SettingsSectionCard(QStringLiteral("settings"), title, cardAccent, box);
        auto *flowHolder = new QWidget(card);
        auto *flow = new FlowLayout(6, 6, flowHolder);
        for (const Editor::Chip &c : list) {
            // Copied out because the callback outlives the list that c refers to.
            auto field = c.field;
            auto *chip = new CheckButton(
                c.label, editor_->fields().*field,
                [this, field](bool on) {
                    editor_->change([&](auto &f) { f.*field = on; });
                    refresh();
                },
                {}, flowHolder);
            chip->setFocusPolicy(Qt::StrongFocus);
            flow->addWidget(chip);
            chips_ << chip;
        }
        card->addChild(flowHolder);
        return card;
    };
    // Main chips first, then finance: refresh() joins the two lists in the same order to find the
    // field of chip i.
    column->addWidget(chipCard(QStringLiteral("بخش‌های اصلی"), Editor::mainChips()));
    column->addWidget(chipCard(QStringLiteral("اطلاعات مالی"), Editor::financeChips()));
    return box;
}

// Builds the font, colour, table and layout cards. The number fields are created in the order font
// size, border width, margin, and the watermark opacity of section 2 follows them in numbers_.
QWidget *InvoicePrintSettingsPage::buildSection1()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);


    auto *fonts = new SettingsSectionCard(QStringLiteral("settings"), QStringLiteral("فونت و متون"), cardAccent, box);
    auto *fontRow = new QWidget(fonts);
    auto *fontLayout = new QHBoxLayout(fontRow);
    fontLayout->setContentsMargins(0, 0, 0, 0);
    font_ = new ModernSelectorField(
        QStringLiteral("edit"), QStringLiteral("فونت چاپ"), editor_->fields().fontFamily, editor_->fonts(),
        [this](const QString &v) {
            editor_->change([&](auto &f) { f.fontFamily = v; });
            refresh();
            editor_->flush();
        },
        cardAccent, {}, fontRow);
    fontLayout->addWidget(font_, 1);
    auto *manage = new QToolButton(fontRow);
    manage->setIcon(KitStyle::icon(QStringLiteral("settings"), cardAccent, 22));
    manage->setToolTip(QStringLiteral("مدیریت فونت‌ها"));
    manage->setAccessibleName(QStringLiteral("مدیریت فونت‌ها"));
    connect(manage, &QToolButton::clicked, this, &InvoicePrintSettingsPage::openFontManager);
    fontLayout->addWidget(manage);
    fonts->addChild(fontRow);
    fonts->addChild(makeNumberField(Number::fontSize, fonts));
    // Kept in bold_ and apart from chips_, whose entries are paired by position with the editor's
    // chip lists.
    bold_ = new CheckButton(QStringLiteral("فونت ضخیم"), editor_->fields().fontBold, [this](bool on) {
        editor_->change([&](auto &f) { f.fontBold = on; });
        refresh();
    });
    bold_->setFocusPolicy(Qt::StrongFocus);
    fonts->addChild(bold_);
    column->addWidget(fonts);

    // Makes the slots of a colour card from the record. It captures only this, so the changed
    // handler below can keep a copy and run it after this method has returned.
    auto colourSlots = [this](const QList<Editor::ColourSlot> &list) {
        QList<ColorSlot> out;
        for (const Editor::ColourSlot &slot : list) {
            ColorSlot s;
            s.label = slot.label;
            s.icon = QStringLiteral("edit");
            // Colours pass to and from the editor as 64-bit numbers, of which the low 32 bits are
            // the QRgb. A slot without a colour keeps the default of ColorSlot.
            if (const auto c = editor_->colour(slot))
                s.color = QRgb(quint32(*c));
            s.onChanged = [this, slot](QRgb c) {
                // Both cards use this callback, so a drag in either one counts. The null tests
                // cover a call made before both cards have been created.
                const bool dragging = (textColours_ && textColours_->isDragging())
                    || (backgroundColours_ && backgroundColours_->isDragging());
                editor_->setColour(slot, std::int64_t(quint32(c)), dragging);
                refresh();
            };
            // Only a slot with a clear label can be emptied; removing its colour stores none
            // rather than some default colour.
            s.nullable = !slot.clearLabel.isEmpty();
            if (s.nullable) {
                s.nullableLabel = slot.clearLabel;
                s.onRemove = [this, slot] {
                    editor_->setColour(slot, std::nullopt);
                    refresh();
                };
            }
            out << s;
        }
        return out;
    };
    auto *texts = new SettingsSectionCard(QStringLiteral("edit"), QStringLiteral("رنگ متن‌ها"), cardAccent, box);
    textColours_ = new ColorEditorCard(colourSlots(Editor::textColourSlots()), cardAccent, texts);
    texts->addChild(textColours_);
    texts->addChild(note(QStringLiteral("در حالت خودکار، رنگ متن با توجه به تیرگی یا روشنی پس‌زمینه انتخاب می‌شود."), texts));
    column->addWidget(texts);
    auto *backs = new SettingsSectionCard(QStringLiteral("image"), QStringLiteral("پس‌زمینه و رنگ جدول"), cardAccent, box);
    backgroundColours_ = new ColorEditorCard(colourSlots(Editor::backgroundColourSlots()), cardAccent, backs);
    backs->addChild(backgroundColours_);
    backs->addChild(note(QStringLiteral("پس‌زمینه هدر و بخش پایین به‌صورت پیش‌فرض شفاف هستند."), backs));
    column->addWidget(backs);
    // A drag's colours are written when the slider is let go.
    for (ColorEditorCard *card : {textColours_, backgroundColours_})
        connect(card, &ColorEditorCard::released, this, [this] { editor_->flush(); });
    // The colour cards are rebuilt from the record after every change.
    connect(editor_.get(), &Editor::changed, this, [this, colourSlots] {
        // refresh() does not touch the colour cards, so this handler is what makes them follow the
        // record.
        if (textColours_)
            textColours_->setSlots(colourSlots(Editor::textColourSlots()));
        if (backgroundColours_)
            backgroundColours_->setSlots(colourSlots(Editor::backgroundColourSlots()));
    });

    auto *table = new SettingsSectionCard(QStringLiteral("settings"), QStringLiteral("استایل جدول"), cardAccent, box);
    table->addChild(makeNumberField(Number::tableBorderWidth, table));
    column->addWidget(table);
    auto *layoutCard = new SettingsSectionCard(QStringLiteral("settings"), QStringLiteral("چیدمان صفحه"), cardAccent, box);
    layoutCard->addChild(makeNumberField(Number::pageMargin, layoutCard));
    alignment_ = new DropListModel(
        values(Editor::alignmentOptions()),
        [this](const QString &v) {
            editor_->change([&](auto &f) { f.textAlignment = v; });
            refresh();
        },
        editor_->fields().textAlignment,
        {.label = QStringLiteral("تراز متن"), .translatedList = labels(Editor::alignmentOptions())}, layoutCard);
    layoutCard->body()->addWidget(alignment_, 0, Qt::AlignRight);
    column->addWidget(layoutCard);
    return box;
}

QWidget *InvoicePrintSettingsPage::buildSection2()
{
    auto *card = new SettingsSectionCard(QStringLiteral("image"), QStringLiteral("مدیریت تصاویر"), cardAccent, this);
    auto *row = new QWidget(card);
    auto *flow = new FlowLayout(12, 12, row);
    struct Picker {
        QString label;
        // Lets one loop serve all the pictures: the callbacks write whichever path field this
        // points to.
        std::optional<QString> Editor::Fields::*field;
        QString hint;
    };
    const Picker pickers[] = {
        {QStringLiteral("تصویر هدر (لوگو)"), &Editor::Fields::headerImagePath, QStringLiteral("مناسب: 100 در 575")},
        {QStringLiteral("پس‌زمینه کل برگه"), &Editor::Fields::backgroundImagePath, {}},
        {QStringLiteral("واترمارک"), &Editor::Fields::watermarkImagePath, {}},
    };
    for (const Picker &p : pickers) {
        auto field = p.field;
        auto *picker = new ModernImagePicker(
            p.label, editor_->fields().*field,
            [this, field](const QString &path) {
                editor_->change([&](auto &f) { f.*field = path; });
                refresh();
            },
            [this, field] {
                // Removing a picture stores no path at all; for the watermark, refresh() then
                // hides the opacity row as well.
                editor_->change([&](auto &f) { f.*field = std::nullopt; });
                refresh();
            },
            p.hint, cardAccent, row);
        flow->addWidget(picker);
        images_ << picker;
    }
    card->addChild(row);
    auto *numbersHolder = new QWidget(card);
    auto *numbersLayout = new QVBoxLayout(numbersHolder);
    numbersLayout->setContentsMargins(0, 0, 0, 0);
    auto *opacity = makeNumberField(Number::watermarkOpacity, numbersHolder);
    numbersLayout->addWidget(opacity);
    watermarkRow_ = numbersHolder;
    card->addChild(numbersHolder);
    // The fields of section 1 exist by now, so all number texts can be filled in one go.
    loadNumberTexts();
    return card;
}

// Finds a chip by its label in three steps: by the names set on the widget, then the bold button,
// then by position in the editor's lists. Gives null when nothing matches.
CheckButton *InvoicePrintSettingsPage::chip(const QString &label) const
{
    for (CheckButton *c : chips_)
        if (c->property("chipLabel").toString() == label || c->accessibleName() == label)
            return c;
    if (bold_ && label == QStringLiteral("فونت ضخیم"))
        return bold_;
    const auto all = Editor::mainChips() + Editor::financeChips();
    for (int i = 0; i < all.size() && i < chips_.size(); ++i)
        if (all.at(i).label == label)
            return chips_.at(i);
    return nullptr;
}

// Makes a field from the editor's limits and appends it to numbers_. The order of the calls has to
// match the values of Number, since numberField() and loadNumberTexts() use the position as the
// number.
CounterTextfield *InvoicePrintSettingsPage::makeNumberField(Number which, QWidget *parent)
{
    const Editor::NumberSpec &s = Editor::spec(which);
    // Typing is a run of changes, written once the typing pauses or the field is
    // left; a step of the arrows is one change, written at once.
    auto typed = std::make_shared<QPointer<QLineEdit>>();
    // The callback is handed over before the line edit can be reached, so it looks through the
    // shared pointer, which is filled just after. Until then that is null and a change does not
    // count as typing.
    auto *field = new CounterTextfield({.isDouble = s.decimals,
                                        .label = s.label,
                                        .onChanged =
                                            [this, which, typed](const QString &t) {
                                                editor_->typeNumber(which, t, *typed && (*typed)->hasFocus());
                                            },
                                        .step = s.step,
                                        .minValue = s.min,
                                        .maxValue = s.max},
                                       parent);
    NumberField *edit = field->lineEdit();
    *typed = edit;
    // Runs on Enter and on loss of focus; leaveNumber() settles the value and gives the text to
    // show.
    connect(edit, &QLineEdit::editingFinished, this, [this, which, edit] {
        // A value out of bounds is replaced by the one kept, and the field says so.
        const TypedNumber typed = edit->reading();
        // The reading above is taken first because setText() below replaces the text it judges.
        const QString shown = editor_->leaveNumber(which, edit->text());
        // A valid entry that is only written differently is replaced without a message; the
        // message is for input that could not be taken.
        if (edit->text() != shown) {
            edit->setText(shown);
            if (!typed.isValid())
                edit->tell(typed.error + QStringLiteral("؛ ") + edit->text() + QStringLiteral(" گذاشته شد"));
        }
    });
    numbers_ << field;
    return field;
}

// QList::value() gives null for a position that is not there, as before the controls are built.
CounterTextfield *InvoicePrintSettingsPage::numberField(Number number) const
{
    return numbers_.value(int(number));
}

QWidget *InvoicePrintSettingsPage::watermarkOpacityRow() const
{
    return watermarkRow_;
}

// Called after the fields are built and after a reset, but not from refresh(), so a refresh caused
// by another control does not overwrite a number being typed.
void InvoicePrintSettingsPage::loadNumberTexts()
{
    for (int i = 0; i < numbers_.size(); ++i)
        numbers_[i]->setText(editor_->numberText(Number(i)));
}

// Sets the controls from the record, not the other way round. Selectors, chips, colours and
// pictures call it after a change, so that the summaries and the opacity row follow.
void InvoicePrintSettingsPage::refresh()
{
    if (loading_ || sections_.isEmpty())
        return;
    const Editor::Fields &f = editor_->fields();
    for (int i = 0; i < sections_.size(); ++i) {
        sections_[i]->setExpanded(open_.contains(i));
        sections_[i]->setSummary(editor_->summary(i));
    }
    template_->setValue(f.templateName);
    pageSize_->setValue(Editor::paperKey(f.pageSize));
    // The items go in before the value, so the family is set against the current font list.
    font_->setItems(editor_->fonts());
    font_->setValue(f.fontFamily);
    orientation_->setSelectedValue(f.pageOrientation);
    alignment_->setSelectedValue(f.textAlignment);
    const auto all = Editor::mainChips() + Editor::financeChips();
    for (int i = 0; i < all.size() && i < chips_.size(); ++i)
        chips_[i]->setValue(f.*(all.at(i).field));
    bold_->setValue(f.fontBold);
    // Must list the fields in the order of the pickers in buildSection2(): images_[i] shows
    // paths[i], so a picker added there needs an entry here too, or the index runs past the array.
    const std::optional<QString> Editor::Fields::*paths[] = {&Editor::Fields::headerImagePath,
                                                            &Editor::Fields::backgroundImagePath,
                                                            &Editor::Fields::watermarkImagePath};
    for (int i = 0; i < images_.size(); ++i)
        images_[i]->setImagePath(f.*paths[i]);
    watermarkRow_->setVisible(f.watermarkImagePath.has_value());
}

void InvoicePrintSettingsPage::toggleSection(int section)
{
    if (open_.contains(section))
        open_.remove(section);
    else
        open_.insert(section);
    refresh();
}

// Makes the PDF in the documents folder, or in the temporary folder when there is none, and shows
// it as a further page of the stack.
void InvoicePrintSettingsPage::previewInvoice()
{
    const QString folder = Address::documentsDirectory().value_or(QDir::tempPath());
    const Editor::Preview result = editor_->previewFile(source_, invoiceBuilder(), folder, this);
    if (!result.path) {
        if (result.message == Editor::noBillForPreview)
            UserMessages::showSnack(this, result.message);
        return;
    }
    // An earlier preview is dropped first, so that at most one stays in the stack.
    if (preview_)
        preview_->deleteLater();
    preview_ = new PdfPreviewPage(*result.path, stack_);
    connect(preview_, &PdfPreviewPage::closed, this, [this] {
        // The settings come back before the preview goes. deleteLater() is needed because the
        // preview is still sending this signal, and clearing the pointer tells keyPressEvent() and
        // the next preview that none is open.
        stack_->setCurrentWidget(settingsView_);
        preview_->deleteLater();
        preview_ = nullptr;
    });
    stack_->addWidget(preview_);
    stack_->setCurrentWidget(preview_);
}

// Sends a change that edits nothing through the editor, then flushes. The saved message appears
// only when flush() gives nothing back.
void InvoicePrintSettingsPage::save()
{
    editor_->change([](auto &) {});
    if (!editor_->flush())
        UserMessages::showSnack(this, Editor::saved, SnackType::success);
}

// Returns while the question is still open; the reset runs later, from accepted. The dialog
// deletes itself on closing, so the returned pointer is good only until then.
QDialog *InvoicePrintSettingsPage::askReset()
{
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("بازنشانی تنظیمات"));
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setMaximumWidth(380);
    auto *column = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("بازنشانی تنظیمات"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral("آیا مطمئن هستید که می‌خواهید تمام تنظیمات را به حالت پیش‌فرض برگردانید؟"),
                            dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("انصراف"), QDialogButtonBox::RejectRole);
    QPushButton *confirm = buttons->addButton(QStringLiteral("بازنشانی"), QDialogButtonBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setDefault(true);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(dialog, &QDialog::accepted, this, [this] {
        // On an error the controls are left as they are and the success message is not shown.
        if (const std::optional<QString> error = editor_->reset()) {
            ErrorHandler::errorManger(this, *error,
                                      {.showSnackbar = true, .title = QStringLiteral("invoice-print-settings-reset-error")});
            return;
        }
        afterReset();
    });
    dialog->open();
    return dialog;
}

void InvoicePrintSettingsPage::afterReset()
{
    // The number texts are loaded here because refresh() leaves them out.
    loadNumberTexts();
    refresh();
    UserMessages::showSnack(this, Editor::resetDone, SnackType::success);
}

void InvoicePrintSettingsPage::openFontManager()
{
    auto *dialog = new FontManagerDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes however the dialog is closed. The fonts are read again before refresh(),
    // which fills the selector from the editor's list.
    connect(dialog, &QDialog::finished, this, [this] {
        editor_->reloadFonts();
        refresh();
    });
    dialog->open();
}

// Escape closes the page unless a preview is in front; then it goes to the base class like any
// other key, which leaves it to the parent widget.
void InvoicePrintSettingsPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && (!preview_ || stack_->currentWidget() != preview_)) {
        emit closed();
        return;
    }
    QWidget::keyPressEvent(event);
}
