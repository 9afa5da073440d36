#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPdfDocument;
class QPdfView;
class QToolButton;

// Shows a PDF file page by page under "پیش‌نمایش PDF": next and previous page buttons, the
// page number out of the count ("1/?" while loading; the file is read once the event loop
// runs, and scrolling through the pages moves the number), and a share action that saves
// the page on screen as "pdf_page_<n>.png" in the temporary folder and copies it into a
// folder the user chooses. A file that cannot be read ends the loading with the snack
// "خطا در بارگذاری PDF: " and the reason.
class PdfPreviewPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("پیش‌نمایش PDF");

    // Asks for a folder and reports it, or none (never blocks); by default the system's.
    using FolderChooser = std::function<void(QWidget *parent, std::function<void(std::optional<QString>)> done)>;
    static void setFolderChooser(FolderChooser chooser);

    explicit PdfPreviewPage(const QString &path, QWidget *parent = nullptr);

    bool isLoading() const { return loading_; }
    // The reason of a failed load, empty otherwise.
    QString loadError() const { return loadError_; }
    QWidget *spinner() const { return spinner_; }

    int currentPage() const;
    std::optional<int> pageCount() const { return pageCount_; }
    QString counterText() const;
    QToolButton *nextButton() const { return next_; }
    QToolButton *previousButton() const { return previous_; }
    QPdfView *view() const { return view_; }
    void goToPage(int page);

    // The page on screen as a PNG file in the temporary folder, or none.
    std::optional<QString> pageImage();
    void sharePage();

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load(const QString &path);
    void followScroll();
    void refresh();
    QWidget *spinner_;
    bool loading_ = true;
    QString loadError_;
    QPdfDocument *document_;
    QPdfView *view_;
    QLabel *counter_;
    QToolButton *next_;
    QToolButton *previous_;
    std::optional<int> pageCount_;
};
