#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPdfDocument;
class QPdfView;
class QToolButton;

// Shows a PDF file page by page under "پیشنمایش PDF": next and previous page buttons, the
// page number out of the count ("1/?" while loading), and a share action that saves the
// page on screen as "pdf_page_<n>.png" and copies it into a folder the user chooses.
class PdfPreviewPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("پیشنمایش PDF");

    explicit PdfPreviewPage(const QString &path, QWidget *parent = nullptr);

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
    void refresh();
    QPdfDocument *document_;
    QPdfView *view_;
    QLabel *counter_;
    QToolButton *next_;
    QToolButton *previous_;
    std::optional<int> pageCount_;
};
