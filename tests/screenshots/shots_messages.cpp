// What a failure tells the user: an error message with its cause and way out, and the
// access-denied dialog.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cerrno>

#include "common/pdf/pdf_api.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "services/access_denied_dialog.h"
#include "shot_registry.h"
#include "util/errors.h"

namespace {

void settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

static ShotArea messages{[](QList<Shot> &shots) {
    // The message goes to the window's snack bar only for this shot.
    shots << Shot{QStringLiteral("message-disk-full"), QStringLiteral("/home-screen"),
                  [](MainWindow &w) -> QWidget * {
                      utils::installUiSeams();
                      ErrorHandler::errorManger(&w, yurn::FileError("write failed: item_db.yurn: No space left on device", ENOSPC),
                                                {.showSnackbar = true, .title = QStringLiteral("ذخیره آیتم انجام نشد")});
                      settle();
                      return nullptr;
                  },
                  [] { UserMessages::setSnackSink({}); }};
    shots << Shot{QStringLiteral("access-denied"), QStringLiteral("/home-screen"), [](MainWindow &w) -> QWidget * {
                      QWidget *dialog = AccessDeniedDialog::showOver(&w);
                      settle();
                      return dialog;
                  }};
    // A file no program opens: where it lies, and the way to its folder.
    shots << Shot{QStringLiteral("open-failure"), QStringLiteral("/home-screen"), [](MainWindow &w) -> QWidget * {
                      utils::installUiSeams();
                      PdfApi::setOpener([](const QString &) { return false; });
                      PdfApi::openFile(QStringLiteral("/home/maryam/Documents/vemko-cafe/cache pdf.pdf"), &w);
                      PdfApi::setOpener({});
                      settle();
                      return w.findChild<QWidget *>(QStringLiteral("openFailure"));
                  },
                  [] {
                      PdfApi::setOpenFailurePresenter({});
                      UserMessages::setSnackSink({});
                  }};
}};
