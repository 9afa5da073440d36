#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QListWidget;
class QVBoxLayout;

// Lists the custom fonts of the documents (the ".ttf" files of "custom_fonts" in the
// documents folder) beside the built-in ones, adds a TrueType file (copied in under its
// base name; refused when that name is listed) and deletes one after a confirmation.
// Opened with open(); its owner reloads its font list when it finishes.
class FontManagerDialog : public QDialog {
    Q_OBJECT
public:
    using FilePicker = std::function<void(QWidget *parent, std::function<void(const QString &path)> chosen)>;
    static void setFilePicker(FilePicker picker);

    static inline const QString alreadyAdded = QStringLiteral("این فونت قبلاً اضافه شده است");
    static inline const QString added = QStringLiteral("فونت با موفقیت اضافه شد");
    static inline const QString addFailed = QStringLiteral("خطا در افزودن فونت");
    static inline const QString deleted = QStringLiteral("فونت با موفقیت حذف شد");
    static inline const QString deleteFailed = QStringLiteral("خطا در حذف فونت");

    explicit FontManagerDialog(QWidget *parent = nullptr);

    static QString fontsFolder();
    QStringList customFonts() const { return custom_; }

    void addFont();
    // Adds the file at `path`; gives the message shown.
    QString addFontFile(const QString &path);
    // Asks first; deleteFont() deletes at once and gives the message shown.
    void confirmDelete(const QString &name);
    QString deleteFont(const QString &name);

private:
    void loadCustomFonts();
    void rebuild();
    void message(const QString &text, bool isError);

    QStringList custom_;
    QListWidget *customList_;
    QListWidget *builtInList_;
};
