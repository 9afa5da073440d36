#include "constants/save_dialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

#include "constants/bidi_text.h"

namespace utils {

namespace {

// The save dialog whose name field shows the proposed name with left-to-right marks: they
// are taken out before the dialog checks and gives the name.
class SaveNameDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QLineEdit *nameField() const { return findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

    void accept() override
    {
        if (QLineEdit *field = nameField()) {
            const QString name = BidiText::withoutShownMarks(field->text());
            if (name != field->text())
                field->setText(name);
        }
        QFileDialog::accept();
    }
};

} // namespace

QFileDialog *saveFileDialog(QWidget *parent, const QString &title, const QString &folder, const QString &name,
                            const QString &filter)
{
    auto *dialog = new SaveNameDialog(parent, title);
    // The program's own dialog: a system one would show the name as its first letter says.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    dialog->setDirectory(folder);
    if (QLineEdit *field = dialog->nameField())
        field->setLayoutDirection(Qt::LeftToRight);
    dialog->selectFile(BidiText::leftToRightName(name));
    return dialog;
}

std::optional<QString> askSavePath(QWidget *parent, const QString &title, const QString &folder, const QString &name,
                                   const QString &filter)
{
    QPointer<QFileDialog> dialog = saveFileDialog(parent, title, folder, name, filter);
    const bool chosen = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    if (!chosen || files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

} // namespace utils
