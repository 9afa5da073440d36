#pragma once

#include <QSet>
#include <QWidget>

#include <memory>

#include "invoice_settings_editor.h"

class CheckButton;
class ColorEditorCard;
class CounterTextfield;
class DropListModel;
class DynamicButton;
class ModernImagePicker;
class ModernSelectorField;
class PdfPreviewPage;
class QDialog;
class QLabel;
class QStackedWidget;
class SettingsAccordionSection;

// The invoice print settings page: three sections of controls over the invoice print
// settings record, a preview of the invoice of the order or bill it was opened with, a
// save button and a reset to the defaults. Every change goes into the record at once;
// box writes are coalesced by the editor and flushed before preview, reset and close.
class InvoicePrintSettingsPage : public QWidget {
    Q_OBJECT
public:
    using Source = InvoiceSettingsEditor::Source;
    using PdfBuilder = InvoiceSettingsEditor::PdfBuilder;

    // Builds the invoice PDF of a bill for the preview (the invoice builder unless replaced;
    // an empty function restores it).
    static void setInvoiceBuilder(PdfBuilder builder);

    explicit InvoicePrintSettingsPage(Source source = {}, QWidget *parent = nullptr);
    ~InvoicePrintSettingsPage() override;

    InvoiceSettingsEditor &editor() { return *editor_; }
    bool isLoading() const { return loading_; }
    bool isOpen(int section) const { return open_.contains(section); }
    SettingsAccordionSection *section(int number) const { return sections_.value(number); }
    ModernSelectorField *templateSelector() const { return template_; }
    ModernSelectorField *pageSizeSelector() const { return pageSize_; }
    ModernSelectorField *fontSelector() const { return font_; }
    CheckButton *chip(const QString &label) const;
    CounterTextfield *numberField(InvoiceSettingsEditor::Number number) const;
    ColorEditorCard *textColours() const { return textColours_; }
    ColorEditorCard *backgroundColours() const { return backgroundColours_; }
    ModernImagePicker *imagePicker(int position) const { return images_.value(position); }
    QWidget *watermarkOpacityRow() const;
    PdfPreviewPage *previewPage() const { return preview_; }
    DynamicButton *previewButton() const { return previewButton_; }
    DynamicButton *saveButton() const { return saveButton_; }

    void toggleSection(int section);
    void previewInvoice();
    void save();
    // Opens the reset confirmation (non-blocking) and returns it.
    QDialog *askReset();
    void openFontManager();

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The page keeps its last change as it goes out of sight (closed, or its window
    // closed), never as it is destroyed.
    void hideEvent(QHideEvent *event) override;

private:
    void buildControls();
    CounterTextfield *makeNumberField(InvoiceSettingsEditor::Number number, QWidget *parent);
    QWidget *buildSection0();
    QWidget *buildSection1();
    QWidget *buildSection2();
    void refresh();
    void loadNumberTexts();
    void afterReset();

    Source source_;
    std::unique_ptr<InvoiceSettingsEditor> editor_;
    bool loading_ = true;
    QSet<int> open_{0, 1};
    QStackedWidget *stack_;
    QLabel *progress_;
    QWidget *settingsView_ = nullptr;
    QList<SettingsAccordionSection *> sections_;
    ModernSelectorField *template_ = nullptr;
    ModernSelectorField *pageSize_ = nullptr;
    ModernSelectorField *font_ = nullptr;
    DropListModel *orientation_ = nullptr;
    DropListModel *alignment_ = nullptr;
    QList<CheckButton *> chips_;
    QList<CounterTextfield *> numbers_;
    QWidget *watermarkRow_ = nullptr;
    CheckButton *bold_ = nullptr;
    ColorEditorCard *textColours_ = nullptr;
    ColorEditorCard *backgroundColours_ = nullptr;
    QList<ModernImagePicker *> images_;
    DynamicButton *previewButton_ = nullptr;
    DynamicButton *saveButton_ = nullptr;
    PdfPreviewPage *preview_ = nullptr;
};
