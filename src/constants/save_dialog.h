#pragma once

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

namespace utils {

// The save dialog of a file, proposing `name` in `folder`: the name field reads left to
// right as the name is on disk, whatever its first letter (an invoice named after a
// Persian customer reads from the name to ".pdf", its date in order), and the dialog is
// accepted with the name itself (the marks it was shown with taken out), so the question
// before replacing a file names the file that is there. Not yet shown.
QFileDialog *saveFileDialog(QWidget *parent, const QString &title, const QString &folder, const QString &name,
                            const QString &filter);
// Asks where to save through that dialog and waits for the answer: the chosen path, or
// none when cancelled.
std::optional<QString> askSavePath(QWidget *parent, const QString &title, const QString &folder, const QString &name,
                                   const QString &filter);

} // namespace utils
