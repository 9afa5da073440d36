#pragma once

#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/category.h"
#include "screens/category_management_screen/category_manager.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class CategoryRowsModel;
class CategoryEditor;
class CustomFloatActionButton;

// Where the groups and tags of one kind (menu items, or raw wares with isRaw) are kept:
// how the category bar shows and orders them, the two sections with their rows in the
// manual order (dragged, or moved with Ctrl+Up/Down), and the editor for a new or a
// tapped row. Route "/CategoryManagementScreen", argument isRaw (none: menu items).
class CategoryManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit CategoryManagementScreen(const QVariant &isRaw = QVariant(), QWidget *parent = nullptr);

    bool isRaw() const { return m_manager.isRaw(); }
    bool showTags() const { return m_showTags; }
    void setShowTags(bool showTags);

    // Opens the editor for a row, or for a new record of the shown section.
    CategoryEditor *edit(const std::optional<Category> &category);
    CategoryEditor *editor() const { return m_editor; }

    QListView *rowsView() const { return m_view; }
    CategoryRowsModel *rowsModel() const { return m_model; }
    QButtonGroup *displayChoice() const { return m_display; }
    QComboBox *sortChoice() const { return m_sort; }
    QButtonGroup *sectionChoice() const { return m_section; }
    QLabel *emptyText() const { return m_empty; }
    CustomFloatActionButton *addButton() const { return m_fab; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void fitRows();

    CategoryManager m_manager;
    bool m_showTags = false;
    CategoryRowsModel *m_model;
    QListView *m_view;
    QButtonGroup *m_display;
    QComboBox *m_sort;
    QButtonGroup *m_section;
    QLabel *m_empty;
    QLabel *m_hint;
    CustomFloatActionButton *m_fab;
    QPointer<CategoryEditor> m_editor;
};

// The editor of one group or tag: name (at most 50 characters), description, picture,
// and delete (asks first), cancel and save. Opened with open(); Enter saves, Escape
// cancels. Closes itself when the save or delete went through; a refusal or a failed
// write is shown and keeps it open.
class CategoryEditor : public QDialog {
    Q_OBJECT
public:
    // Picks a picture file; answers none when the user picks nothing. Replaceable for tests.
    using FilePicker = std::function<void(QWidget *from, std::function<void(const std::optional<QString> &)> done)>;
    // Turns a picked file into the file to keep (the compression dialog); none: cancelled.
    using Compressor = std::function<void(QWidget *from, const QString &path,
                                          std::function<void(const std::optional<QString> &)> done)>;
    static void setFilePicker(FilePicker picker);
    static void setCompressor(Compressor compressor);

    CategoryEditor(CategoryManager &manager, std::optional<Category> category, bool isTag, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QLabel *nameError() const { return m_nameError; }
    QLabel *counter() const { return m_counter; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *pickButton() const { return m_pick; }
    QToolButton *clearImageButton() const { return m_clearImage; }
    std::optional<QString> imagePath() const { return m_imagePath; }

    void save();
    // Asks first; `confirmed` skips the question (the question's yes).
    void remove(bool confirmed = false);
    void pickImage();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshImage();
    void setSaving(bool saving);

    CategoryManager &m_manager;
    std::optional<Category> m_category;
    bool m_isTag;
    std::optional<QString> m_imagePath;
    bool m_saving = false;
    QLineEdit *m_name;
    QLabel *m_counter;
    QLabel *m_nameError;
    QPlainTextEdit *m_description;
    QLabel *m_avatar;
    QPushButton *m_pick;
    QToolButton *m_clearImage;
    QPushButton *m_remove = nullptr;
    QPushButton *m_cancel;
    QPushButton *m_save;
};
