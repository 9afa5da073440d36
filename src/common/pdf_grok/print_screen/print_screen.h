/*
 * Declares a Qt settings widget that takes a list of wares and a sub-group, builds grouped
 * controls for printing them, and can show a PDF preview. The constructor and fromArgument() are
 * the ways in, and a controller owned by the screen sits between the controls and the stored
 * options. Builder functions make the template card, the quick bar and the sections under a parent
 * widget. Pointers to the controls are kept in members, which the public getters hand out. Those
 * members, the set of open sections and the controller are the state that the methods share.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "common/pdf_grok/modern_settings_widgets/pdf_preview_page.h"
#include "print_screen_controller.h"

// Pointers and function declarations need just these names, so code that calls into a returned
// control must include that control's own header. ColorSlot is alike: colourSlots() can be
// declared with it incomplete, but defining or calling it needs the full struct.
class CategoryPicker;
class IconSegmentedToggle;
class ModernColumnWidthField;
class ModernSliderField;
class ModernTextInput;
class ModernToggleChip;
class PrintTemplateSelector;
class QuickShortcutChip;
struct ColorSlot;
class ColorEditorCard;
class CustomAlert;
class CustomFilePicker;
class DropListModel;
class DynamicButton;
class FontManagerDialog;
class ModernImagePicker;
class ModernSelectorField;
class PdfPreviewPage;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SettingsAccordionSection;
class TagsFilterBar;

// The ware-list settings screen: the template, three quick chips, nine option sections
// and the output buttons at the foot. Every option is stored as it changes (through the
// controller); the preview opens inside the screen.
class PrintScreen : public QWidget {
    Q_OBJECT
public:
    using FolderChooser = PrintScreenController::FolderChooser;
    // Replaces the system folder picker of the share action (tests); empty restores it.
    static void setFolderChooser(FolderChooser chooser);
    // Replaces the file picker of the settings import (tests); empty restores it.
    static void setZipPicker(PrintScreenController::FilePicker picker);
    // The web page of the visual guide (a program setting); without one the button hides.
    static QString tutorialAddress();
    // An inline static gives the whole program one object, but it is built at run time, so the
    // initialiser of a global in another source file must not rely on it being ready.
    static inline const QString tutorialSetting = QStringLiteral("wareList/tutorialAddress");
    static inline const QString resetQuestion =
        QStringLiteral("آیا مطمئن هستید که می‌خواهید تنظیمات را به حالت پیش‌فرض بازنشانی کنید؟");

    // With a parent, Qt deletes the screen together with it; without one, the caller has to.
    PrintScreen(QList<Ware> wares, QString subGroup, QWidget *parent = nullptr);
    ~PrintScreen() override;
    // The route's argument: a list of wares, or a map {"wares", "subGroup"}.
    static QWidget *fromArgument(const QVariant &argument);

    // The reference is valid only as long as the screen lives, since the screen owns the
    // controller.
    PrintScreenController &controller() { return *controller_; }

    // What tests and the screenshots reach.
    SettingsAccordionSection *section(int index) const { return sections_.value(index); }
    // Asks the index set and not the widgets, so an index that has no section simply gives false.
    bool isOpen(int index) const { return open_.contains(index); }
    void toggleSection(int index);
    QLabel *banner() const { return banner_; }
    PrintTemplateSelector *templateSelector() const { return template_; }
    // Returns a copy of the list, so a caller that holds on to it does not see later changes to
    // the member.
    QList<QuickShortcutChip *> quickChips() const { return quickChips_; }
    QList<DynamicButton *> outputButtons() const { return outputButtons_; }
    QStringList outputButtonLabels() const;
    ModernToggleChip *chip(const QString &label) const;
    QList<ModernToggleChip *> fieldChips() const { return fieldChips_; }
    CategoryPicker *categoryPicker() const { return categoryPicker_; }
    TagsFilterBar *tagsBar() const { return tags_; }
    ModernSliderField *slider(PrintScreenController::Holder which) const;
    ModernTextInput *fileNameField() const { return fileName_; }
    // value() gives null for an index outside the list, negative ones included, so callers must
    // check the result.
    ModernColumnWidthField *columnCell(int index) const { return columns_.value(index); }
    // An unknown name gives null and, unlike operator[], adds no entry to the map.
    IconSegmentedToggle *segments(const QString &name) const { return segments_.value(name); }
    ColorEditorCard *colours() const { return colours_; }
    CustomFilePicker *coverPicker() const { return cover_; }
    QList<ModernImagePicker *> imagePickers() const { return imagePickers_; }
    ModernSelectorField *fontSelector() const { return font_; }
    QWidget *guideButton() const { return guide_; }
    // Turning the QPointer into a plain pointer needs the complete PdfPreviewPage type, so the
    // forward declaration alone would not do here.
    PdfPreviewPage *previewPage() const { return preview_; }
    // The card over the output buttons that says where the last output went.
    QWidget *outputReport() const { return report_; }
    QScrollArea *scrollArea() const { return scroll_; }

    // Opens the reset question (non-blocking) and returns it.
    CustomAlert *askReset();
    FontManagerDialog *openFontManager();
    void showPreview(const QString &path);

signals:
    // With a direct connection the receiver runs inside the emit, so it should dispose of the
    // screen with deleteLater() and not with delete.
    void closed();

protected:
    // Qt delivers a key here when the screen itself has the focus or when a focused child has
    // ignored the key.
    void keyPressEvent(QKeyEvent *event) override;
    // Qt also sends this when a parent is hidden or the window is minimised, so it does not by
    // itself mean that the screen was closed.
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    void scheduleRebuild();
    void refreshTexts();
    QString structure() const;
    QWidget *buildTemplateCard(QWidget *parent);
    QWidget *buildQuickBar(QWidget *parent);
    QWidget *buildSection0(QWidget *parent);
    QWidget *buildSection1(QWidget *parent);
    QWidget *buildSection2(QWidget *parent);
    QWidget *buildSection3(QWidget *parent);
    QWidget *buildSection4(QWidget *parent);
    QWidget *buildSection5(QWidget *parent);
    QWidget *buildSection6(QWidget *parent);
    QWidget *buildSection7(QWidget *parent);
    QWidget *buildSection8(QWidget *parent);
    void buildOutputBar();
    void showOutputReport(const QString &path, const QStringList &warnings);
    // The callback can run long after this call has returned, so it must not capture local
    // variables by reference.
    QWidget *segmented(const QString &name, const QStringList &icons, const QStringList &labels, int selected,
                       std::function<void(int)> onChosen, const QColor &accent, QWidget *parent);
    QWidget *sliderRow(PrintScreenController::Holder which, const QString &icon, const QString &label,
                       const QColor &accent, QWidget *parent);
    ModernToggleChip *toggleChip(const QString &label, const QString &icon, bool value,
                                 std::function<void(bool)> onChanged, const QColor &accent, QWidget *parent);
    QList<ColorSlot> colourSlots();

    // Destroyed before the QWidget base deletes the remaining child widgets, so a child's
    // destructor must not reach back to the controller.
    std::unique_ptr<PrintScreenController> controller_;
    // Holds indices and not pointers, so the open state does not depend on the life of any section
    // widget. At the start isOpen(0) and isOpen(1) are true and isOpen(2) is false.
    QSet<int> open_{0, 1};
    // Starts as a null string, which compares equal to an empty one, so an empty structure()
    // result would look the same as nothing stored yet.
    QString lastStructure_;
    bool rebuildPending_ = false;

    QStackedWidget *stack_ = nullptr;
    QWidget *settingsView_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *content_ = nullptr;
    QWidget *outputBar_ = nullptr;
    QWidget *report_ = nullptr;
    QLabel *reportText_ = nullptr;
    QString reportPath_;
    int stripScrolled_ = 0;
    // Becomes null by itself when the page is destroyed, so previewPage() cannot return a dangling
    // pointer.
    QPointer<PdfPreviewPage> preview_;

    // The plain pointers from here down own nothing and do not clear themselves. Code that deletes
    // these widgets must also reset the pointers and empty the lists and maps, or the getters
    // would hand out dead controls.
    QLabel *banner_ = nullptr;
    PrintTemplateSelector *template_ = nullptr;
    QList<QuickShortcutChip *> quickChips_;
    QList<SettingsAccordionSection *> sections_;
    QList<DynamicButton *> outputButtons_;
    QList<ModernToggleChip *> chips_;
    QList<ModernToggleChip *> fieldChips_;
    CategoryPicker *categoryPicker_ = nullptr;
    QWidget *guide_ = nullptr;
    TagsFilterBar *tags_ = nullptr;
    ModernTextInput *fileName_ = nullptr;
    ModernSelectorField *font_ = nullptr;
    // Keyed by int, while slider() and sliderRow() take a Holder, so both must turn it into the
    // same number.
    QMap<int, ModernSliderField *> sliders_;
    QList<ModernColumnWidthField *> columns_;
    QMap<QString, IconSegmentedToggle *> segments_;
    ColorEditorCard *colours_ = nullptr;
    CustomFilePicker *cover_ = nullptr;
    QList<ModernImagePicker *> imagePickers_;
};
