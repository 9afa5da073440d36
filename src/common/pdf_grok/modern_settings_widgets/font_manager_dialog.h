#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QListWidget;
class QVBoxLayout;

// Lists the custom fonts of the documents (the files of "custom_fonts" in the documents
// folder whose names end in ".ttf", in lower case, shown without that ending) beside the
// thirteen built-in ones, adds a font file and deletes one after a confirmation. A picked
// file "Vazir.ttf" is listed as "Vazir.ttf" and kept as "Vazir.ttf.ttf"; it is refused
// ("این فونت قبلاً اضافه شده است") when that name is listed, and ("خطا در افزودن فونت")
// when it is no font the program can load. Opened with open(); its owner reloads its
// font list when it finishes.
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
    // Whether the file holds a font the program can load (checked without keeping it).
    static bool isLoadableFont(const QString &path);
    QListWidget *builtInList() const { return builtInList_; }
    QListWidget *customList() const { return customList_; }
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
