/*
 * Shows a PDF as one scrolling column with a page counter, and saves a picture of the view into a
 * folder the user chooses. The constructor builds the widgets and leaves reading the file to
 * load(), which runs from the event loop; until it sets pageCount_, turning pages does nothing.
 * The buttons and keys go through goToPage(), scrolling through followScroll(), and both leave the
 * current page in the view's navigator. refresh() reads it from there for the counter and the
 * buttons. Leaving is only announced by closed(), which the owner has to act on.
 */
#include "pdf_preview_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils_ui.h"
#include "common/widgets/kit_style.h"
#include "constants/utils.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>

namespace {

// Shared by all preview pages and returned by reference so that setFolderChooser() can replace it.
// The chooser answers through `done`, with no value when no folder was chosen.
PdfPreviewPage::FolderChooser &folderChooser()
{
    static PdfPreviewPage::FolderChooser chooser = [](QWidget *parent,
                                                      std::function<void(std::optional<QString>)> done) {
        utils::chooseDirectory(parent, std::move(done));
    };
    return chooser;
}

// Turns the load error into the words shown after the failure message. Codes without a text of
// their own fall to the unknown error.
QString describe(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("فایل پیدا نشد");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("فایل PDF معتبر نیست");
    case QPdfDocument::Error::IncorrectPassword:
        return QStringLiteral("فایل رمز دارد");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("رمزگذاری فایل پشتیبانی نمی‌شود");
    case QPdfDocument::Error::DataNotYetAvailable:
        return QStringLiteral("فایل کامل نیست");
    default:
        return QStringLiteral("خطای ناشناخته");
    }
}

} // namespace

// An empty function brings the default chooser back, so sharePage() can call the chooser without
// checking it.
void PdfPreviewPage::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = chooser ? std::move(chooser)
                              : [](QWidget *parent, std::function<void(std::optional<QString>)> done) {
                                    utils::chooseDirectory(parent, std::move(done));
                                };
}

PdfPreviewPage::PdfPreviewPage(const QString &path, QWidget *parent) : QWidget(parent)
{
    setProperty("routeName", QStringLiteral("pdf_preview"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("previewBar"));
    bar->setStyleSheet(QStringLiteral("QWidget#previewBar { background: #ED921B; }"));
    auto *barRow = new QHBoxLayout(bar);
    auto *back = new QToolButton(bar);
    back->setIcon(KitStyle::icon(QStringLiteral("arrow_forward"), Qt::white, 22));
    back->setToolTip(QStringLiteral("بازگشت"));
    back->setAccessibleName(QStringLiteral("بازگشت"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &PdfPreviewPage::closed);
    barRow->addWidget(back);
    auto *heading = new QLabel(title, bar);
    heading->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16px;"));
    barRow->addWidget(heading, 1);
    auto *share = new QToolButton(bar);
    share->setIcon(KitStyle::icon(QStringLiteral("share"), Qt::white, 22));
    share->setToolTip(QStringLiteral("اشتراک‌گذاری صفحه فعلی"));
    share->setAccessibleName(QStringLiteral("اشتراک‌گذاری صفحه فعلی"));
    share->setAutoRaise(true);
    connect(share, &QToolButton::clicked, this, &PdfPreviewPage::sharePage);
    barRow->addWidget(share);
    column->addWidget(bar);

    document_ = new QPdfDocument(this);
    view_ = new QPdfView(this);
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // The scroll bar always stands: a page fitted to the width it would take grows or
    // shrinks with it, and one just taller than the view would call it and send it away
    // for ever.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Set by hand so that the viewer does not take a right-to-left direction from its
    // surroundings.
    view_->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(view_, 1);

    auto *nav = new QHBoxLayout;
    nav->setContentsMargins(0, 6, 0, 20);
    nav->addStretch();
    auto round = [this](const QString &icon, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setIcon(KitStyle::icon(icon, QColor(0x42, 0x42, 0x42), 20));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setFixedSize(34, 34);
        b->setStyleSheet(QStringLiteral("QToolButton { background: white; border: 1px solid #ddd; border-radius: 17px; }"
                                        "QToolButton:focus { border: 2px solid #ED921B; }"));
        return b;
    };
    next_ = round(QStringLiteral("arrow_back"), QStringLiteral("صفحه بعد"));
    previous_ = round(QStringLiteral("arrow_forward"), QStringLiteral("صفحه قبل"));
    counter_ = new QLabel(this);
    counter_->setStyleSheet(QStringLiteral("color: white; font-size: 16px; background: rgba(0,0,0,138);"
                                           " border-radius: 14px; padding: 4px 20px;"));
    nav->addWidget(next_);
    nav->addWidget(counter_);
    nav->addWidget(previous_);
    nav->addStretch();
    column->addLayout(nav);
    connect(next_, &QToolButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(previous_, &QToolButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this] { refresh(); });

    // A spinner over the viewer while the file is read.
    auto *busy = new QProgressBar(view_);
    // A range from 0 to 0 makes the bar run without an end, as the reading gives no progress. It
    // is a child of the view and in no layout, so refresh() places it.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(120, 8);
    busy->setAccessibleName(QStringLiteral("در حال بارگذاری"));
    spinner_ = busy;
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScroll(); });
    // Needs the spinner, counter and both buttons, so it stands after all of them are created.
    refresh();
    // The zero timer lets the constructor return before the file is read, since document_->load()
    // holds the thread until it is done. With this page as the context, the call is dropped if the
    // page is destroyed first.
    QTimer::singleShot(0, this, [this, path] { load(path); });
}

// On failure pageCount_ stays unset, which keeps paging and scroll following idle and leaves "?"
// in the counter. The spinner is hidden either way, because loading_ is cleared before the result
// is looked at.
void PdfPreviewPage::load(const QString &path)
{
    const QPdfDocument::Error error = document_->load(path);
    loading_ = false;
    if (error == QPdfDocument::Error::None) {
        pageCount_ = document_->pageCount();
    } else {
        loadError_ = describe(error);
        UserMessages::showSnack(this, QStringLiteral("خطا در بارگذاری PDF: ") + loadError_, SnackType::error);
    }
    refresh();
}

void PdfPreviewPage::followScroll()
{
    // In the page-after-page view the number follows the page at the top of the view.
    if (!pageCount_ || *pageCount_ < 2)
        return;
    // In fit-to-width mode the zoom is worked out from the viewport less its margins, over the
    // first page's width in pixels. Points are 1/72 inch, so a page 595 points wide at 96 dpi is
    // about 793 pixels, and 800 free pixels give a zoom of about 1.01. The lower bound of 1 keeps
    // a page without a size from dividing by zero.
    const double zoom = view_->zoomMode() == QPdfView::ZoomMode::FitToWidth
                            ? double(view_->viewport()->width() - view_->documentMargins().left() -
                                     view_->documentMargins().right()) /
                                  std::max(1.0, document_->pagePointSize(0).width() * view_->logicalDpiX() / 72.0)
                            : view_->zoomFactor();
    const double scale = zoom * view_->logicalDpiY() / 72.0;
    double y = view_->documentMargins().top();
    const int scroll = view_->verticalScrollBar()->value();
    int page = 0;
    for (int i = 0; i < *pageCount_; ++i) {
        const double height = document_->pagePointSize(i).height() * scale;
        // y is the top of page i, and a page counts as current until its middle has passed the top
        // of the view. With a margin of 6, a spacing of 3 and pages 800 high, page 0 holds while
        // the scroll is below 406 and page 1, which starts at 809, below 1209. The last page takes
        // whatever remains.
        if (scroll < y + height / 2 || i == *pageCount_ - 1) {
            page = i;
            break;
        }
        y += height + view_->pageSpacing();
    }
    if (page != view_->pageNavigator()->currentPage()) {
        // update() only records where the user has scrolled to; jump() would pull the view to the
        // top of the page in the middle of the scrolling.
        view_->pageNavigator()->update(page, QPointF(), view_->pageNavigator()->currentZoom());
        refresh();
    }
}

// The navigator counts from 0, while the counter, goToPage() and the file name count from 1. This
// is where one turns into the other, and goToPage() turns it back.
int PdfPreviewPage::currentPage() const
{
    return view_->pageNavigator()->currentPage() + 1;
}

QString PdfPreviewPage::counterText() const
{
    return utils::showCount(currentPage()) + QStringLiteral("/") +
           (pageCount_ ? utils::showCount(*pageCount_) : QStringLiteral("?"));
}

// Pages outside 1 to the page count are ignored, as is any call before the file is loaded. The
// buttons and keys can therefore add or take 1 without checking: page up on page 1 asks for 0 and
// nothing happens.
void PdfPreviewPage::goToPage(int page)
{
    if (!pageCount_ || page < 1 || page > *pageCount_)
        return;
    view_->pageNavigator()->jump(page - 1, QPointF(), view_->pageNavigator()->currentZoom());
    refresh();
}

void PdfPreviewPage::refresh()
{
    spinner_->setVisible(loading_);
    // Centred anew on each refresh, from the view's size at that moment.
    spinner_->move((view_->width() - spinner_->width()) / 2, (view_->height() - spinner_->height()) / 2);
    counter_->setText(counterText());
    // Stays off while the page count is unknown, and on the last page.
    next_->setEnabled(pageCount_ && currentPage() < *pageCount_);
    previous_->setEnabled(currentPage() >= 2);
}

// The three keys handled here end here; others go on to the base class.
void PdfPreviewPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        emit closed();
        return;
    }
    if (event->key() == Qt::Key_PageDown) {
        goToPage(currentPage() + 1);
        return;
    }
    if (event->key() == Qt::Key_PageUp) {
        goToPage(currentPage() - 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Takes the viewport as it stands on the screen, so the picture holds the visible part at the
// present zoom and not a page rendered whole. An empty grab gives no value, while a failed write
// throws, which sharePage() catches.
std::optional<QString> PdfPreviewPage::pageImage()
{
    const QImage shot = view_->viewport()->grab().toImage();
    if (shot.isNull())
        return std::nullopt;
    const QString file = QDir::temp().filePath(QStringLiteral("pdf_page_%1.png").arg(currentPage()));
    // The name depends only on the page number, such as "pdf_page_3.png", so an earlier picture of
    // the same page may still be there.
    QFile::remove(file);
    if (!shot.save(file, "PNG"))
        throw std::runtime_error("the page picture could not be written");
    return file;
}

void PdfPreviewPage::sharePage()
{
    // The catch below covers taking the picture and opening the chooser. The callback may run
    // after this function has returned, so it reports its own failures.
    try {
        const std::optional<QString> file = pageImage();
        if (!file)
            return;
        QPointer<PdfPreviewPage> self(this);
        const QString source = *file;
        folderChooser()(this, [self, source](std::optional<QString> folder) {
            // No folder, or an empty one, is taken as a cancel and ends without a message. The
            // page may also have been destroyed while the chooser was open.
            if (!self || !folder || folder->isEmpty())
                return;
            const QString target = QDir(*folder).filePath(QFileInfo(source).fileName());
            // QFile::copy() does not overwrite, so a file of that name in the chosen folder is
            // removed first; if that fails, no copy is tried.
            if ((QFile::exists(target) && !QFile::remove(target)) || !QFile::copy(source, target)) {
                ErrorHandler::errorManger(self, QStringLiteral("copy to ") + target + QStringLiteral(" failed"),
                                          {.route = QStringLiteral("pdf_preview"), .showSnackbar = true,
                                           .title = QStringLiteral("خطا در اشتراک‌گذاری")});
                return;
            }
            UserMessages::showSnack(self, QStringLiteral("تصویر صفحه در ") + BidiText::path(QDir::toNativeSeparators(target)) +
                                              QStringLiteral(" ذخیره شد"),
                                    SnackType::success);
        });
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e,
                                  {.route = QStringLiteral("pdf_preview"), .showSnackbar = true,
                                   .title = QStringLiteral("خطا در اشتراک‌گذاری")});
    }
}
