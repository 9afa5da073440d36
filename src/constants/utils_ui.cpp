#include "constants/utils_ui.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTextStream>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "common/pdf/pdf_api.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_app_bar.h"
#include "common/widgets/editor_page.h"
#include "common/widgets/custom_dialog.h"
#include "constants/bidi_text.h"
#include "constants/global_task.h"
#include "constants/snack_bar.h"
#include "constants/user_messages.h"
#include "constants/user_notices.h"
#include "constants/utils.h"
#include "services/access_denied_dialog.h"
#include "services/address.h"
#include "services/user_permission.h"

namespace utils {

namespace {

QWidget *widgetOf(QObject *context)
{
    if (auto *w = qobject_cast<QWidget *>(context))
        return w;
    return qobject_cast<QWidget *>(GlobalTask::context());
}

// Puts a label's selection on a clipboard without the direction marks it is shown with.
class CopyAsItIs : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QLabel *>(watched);
        if (!label)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
                copy(label, QClipboard::Clipboard);
                return true;
            }
            break;
        case QEvent::ContextMenu: {
            QMenu menu(label);
            QAction *copyAction = menu.addAction(QStringLiteral("کپی"), label, [label] { copy(label, QClipboard::Clipboard); });
            copyAction->setEnabled(label->hasSelectedText());
            menu.addAction(QStringLiteral("انتخاب همه"), label, [label] { label->setSelection(0, int(label->text().size())); });
            menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        case QEvent::MouseButtonRelease:
            // The label puts the selection a middle click pastes on release; it follows
            // here without the marks.
            if (QGuiApplication::clipboard()->supportsSelection()) {
                QPointer<QLabel> shown(label);
                QMetaObject::invokeMethod(
                    label, [shown] { if (shown && shown->hasSelectedText()) copy(shown, QClipboard::Selection); },
                    Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void copy(QLabel *label, QClipboard::Mode mode)
    {
        if (!label->hasSelectedText())
            return;
        QString text = BidiText::withoutShownMarks(label->selectedText());
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
        QGuiApplication::clipboard()->setText(text, mode);
    }
};

// A file no program opened: where it lies, and "باز کردن پوشه" to open its folder instead.
void showOpenFailure(QObject *context, const QString &path)
{
    QWidget *over = widgetOf(context);
    if (!over) {
        showSnackBar(context, PdfApi::openFailureText(path), SnackType::error);
        return;
    }
    auto *text = new QLabel(PdfApi::openFailureText(path));
    text->setObjectName(QStringLiteral("openFailureText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    copyAsItIs(text);
    text->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    auto holder = std::make_shared<QPointer<CustomDialog>>();
    ActionButtonOptions o;
    o.label = QStringLiteral("باز کردن پوشه");
    o.height = 38;
    QPointer<QWidget> asker(over);
    auto *folder = new ActionButton([holder, path, asker] {
        PdfApi::openFolderOf(path, asker.data());
        if (*holder)
            (*holder)->closeWith(true);
    }, o);
    folder->setObjectName(QStringLiteral("openFolder"));
    CustomDialogOptions d;
    d.actions = {folder};
    auto *dialog = new CustomDialog(QStringLiteral("فایل باز نشد"), text, d, over->window());
    dialog->setObjectName(QStringLiteral("openFailure"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    *holder = dialog;
    dialog->showOver();
}

} // namespace

void showSnackBar(QObject *context, const QString &message, SnackType type)
{
    QWidget *widget = widgetOf(context);
    if (!widget) {
        QTextStream(stdout) << enumText(type) << ": " << message << Qt::endl;
        return;
    }
    SnackBarHost::of(widget)->enqueue(message, type);
}

ScreenType screenType(const QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    return screenType(window ? double(window->width()) : 0.0);
}

QFrame *customDivider(QWidget *context)
{
    auto *line = new QFrame(context);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    const int indent = context && context->window() ? context->window()->width() / 7 : 0;
    line->setContentsMargins(indent, 0, indent, 0);
    return line;
}

void copyAsItIs(QLabel *label)
{
    if (label)
        label->installEventFilter(new CopyAsItIs(label));
}

void chooseDirectory(QWidget *parent, std::function<void(std::optional<QString>)> done)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (done)
            done(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional<QString>(chosen.first())
                                                                  : std::nullopt);
    });
    dialog->open();
}

void pickFile(QWidget *parent, std::function<void(std::optional<QString>)> done)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList chosen = dialog->selectedFiles();
        std::optional<QString> copy;
        if (result == QDialog::Accepted && !chosen.isEmpty()) {
            if (const std::optional<QString> documents = Address::documentsDirectory())
                copy = keepPickedFile(chosen.first(), QDir(*documents).filePath(QStringLiteral("cache/images")));
        }
        if (done)
            done(copy);
    });
    dialog->open();
}

void urlLauncher(QObject *context, const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !PdfApi::openAddress(url))
        showSnackBar(context, QStringLiteral("Could not open this url!"), SnackType::error);
}

void installUiSeams()
{
    // A failure shows its title and, under it, its cause and the way out.
    UserMessages::setDetailedSnackSink([](QObject *context, const QString &message, const QString &detail, SnackType type) {
        showSnackBar(context, detail.isEmpty() ? message : message + QLatin1Char('\n') + detail, type);
    });
    // The link's news: the newest of a kind replaces the one of its kind still shown or waiting.
    UserMessages::setNoticeSink([](QObject *context, const QString &kind, const QString &message, SnackType type) {
        QWidget *widget = widgetOf(context);
        if (!widget) {
            QTextStream(stdout) << enumText(type) << ": " << message << Qt::endl;
            return;
        }
        SnackBarHost::of(widget)->enqueue(message, type, kind);
    });
    UserTools::setDenialPresenter([](QObject *context) { AccessDeniedDialog::showOver(widgetOf(context)); });
    PdfApi::setOpenFailurePresenter(&showOpenFailure);
}

namespace {

// The dialog that holds a page over the program's window: it closes with its page.
class PageHolder : public QDialog {
public:
    PageHolder(QWidget *page, QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_page(page)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(this);
        layout->addWidget(page);
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A page that closes itself (its own way back) closes the dialog with it.
        if (watched == m_page && event->type() == QEvent::Close)
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return QDialog::eventFilter(watched, event);
    }

private:
    QWidget *m_page;
};

} // namespace

QWidget *showAsWindow(QWidget *page, QWidget *over, const QString &title)
{
    QWidget *overWindow = over ? over->window() : nullptr;
    QWidget *window = overWindow;
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    // A page opened from a modal dialog belongs to that dialog: under the main window it
    // would be held out of reach (no click, wheel or key) while the dialog is open.
    QWidget *owner = overWindow && overWindow->isModal() ? overWindow : window;
    auto *holder = new PageHolder(page, owner);
    holder->setWindowTitle(title);
    page->setLayoutDirection(Qt::RightToLeft);
    // The way back at the start of the page's head, unless the page has its own there.
    if (auto *bar = page->findChild<CustomAppBar *>(); bar && !bar->hasLeading())
        bar->addLeading(makeBackArrow(bar, [holder] { holder->reject(); }));
    if (window)
        holder->setGeometry(window->geometry());
    else
        holder->resize(page->sizeHint());
    holder->open();
    return page;
}

} // namespace utils
