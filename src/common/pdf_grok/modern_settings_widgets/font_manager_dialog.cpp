/*
 * Keeps the list of custom fonts in step with a folder of font files and reports what happens to
 * the user. A picked path goes from the replaceable file picker to addFontFile(), which checks it,
 * copies it into fontsFolder() and only then changes custom_. deleteFont() keeps the same order:
 * the file goes first, the name after it. custom_ holds the names without the final ".ttf", and
 * rebuild() draws the custom rows from it, so a change to custom_ has to be followed by rebuild().
 */
#include "font_manager_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/pdf/font_service.h"
#include "constants/bidi_text.h"
#include "constants/enums.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "common/widgets/kit_style.h"
#include "services/address.h"

namespace {

// A font's row: its name (as its file has it, in a run of its own) and its kind, parted by
// the list separator.
QString kindLine(const QString &name, const QString &kind)
{
    return BidiText::isolate(name) + utils::listSeparator() + kind;
}

// Built on the first call and then shared by all the dialogs; it is returned by reference so that
// setFilePicker() can replace it. The default one does not wait: open() returns at once, and
// `chosen` runs later, or not at all when the user cancels.
FontManagerDialog::FilePicker &filePicker()
{
    static FontManagerDialog::FilePicker picker = [](QWidget *parent, std::function<void(const QString &)> chosen) {
        auto *dialog = new QFileDialog(parent, QStringLiteral("انتخاب فونت"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("TrueType (*.ttf)"));
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString &path) {
            if (!path.isEmpty())
                chosen(path);
        });
        dialog->open();
    };
    return picker;
}

QLabel *sectionHeader(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// The new picker serves dialogs that already stand as well, from their next addFont() on. It must
// hold a function, because addFont() calls it without asking.
void FontManagerDialog::setFilePicker(FilePicker picker)
{
    filePicker() = std::move(picker);
}

// When the font service throws, the path falls back to "custom_fonts" in the documents folder, or
// in the home folder when there is no documents folder. The fallback only builds a path and
// creates nothing: addFontFile() makes the folder, and loadCustomFonts() accepts that it is
// absent.
QString FontManagerDialog::fontsFolder()
{
    try {
        return FontService::getFontsDirectory();
    } catch (const std::exception &) {
        return QDir(Address::documentsDirectory().value_or(QDir::homePath())).filePath(QStringLiteral("custom_fonts"));
    }
}

FontManagerDialog::FontManagerDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("مدیریت فونت‌ها"));
    setLayoutDirection(Qt::RightToLeft);
    // At most 600 by 700, 16 pixels less than the parent's window when that is smaller, and never
    // under 300 either way. A window 500 wide gives 484; one 200 wide gives 184, which resize()
    // below raises to 300.
    const int width = parent && parent->window() ? std::min(600, parent->window()->width() - 16) : 600;
    const int height = parent && parent->window() ? std::min(700, parent->window()->height() - 16) : 700;
    resize(std::max(300, width), std::max(300, height));
    auto *column = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *title = sectionHeader(QStringLiteral("مدیریت فونت‌ها"), this);
    head->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setIcon(KitStyle::icon(QStringLiteral("close"), QColor(0x61, 0x61, 0x61), 20));
    close->setToolTip(QStringLiteral("بستن"));
    close->setAccessibleName(QStringLiteral("بستن"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(close);
    column->addLayout(head);

    auto *add = new QPushButton(KitStyle::icon(QStringLiteral("add"), Qt::white, 18), QStringLiteral("افزودن فونت"), this);
    add->setObjectName(QStringLiteral("addFont"));
    add->setStyleSheet(QStringLiteral("QPushButton { background: #ED921B; color: white; border-radius: 10px; padding: 8px; }"
                                      "QPushButton:focus { border: 2px solid #543000; }"));
    connect(add, &QPushButton::clicked, this, &FontManagerDialog::addFont);
    column->addWidget(add);
    column->addWidget(sectionHeader(QStringLiteral("فونت‌های سفارشی"), this));
    customList_ = new QListWidget(this);
    customList_->setObjectName(QStringLiteral("customFonts"));
    column->addWidget(customList_, 1);
    column->addWidget(sectionHeader(QStringLiteral("فونت‌های پیش‌فرض"), this));
    builtInList_ = new QListWidget(this);
    for (const QString &name : FontService::builtInKeys()) {
        auto *item = new QListWidgetItem(KitStyle::icon(QStringLiteral("lock"), QColor(0x1E, 0x88, 0xE5), 16),
                                         kindLine(name, QStringLiteral("فونت سیستم")), builtInList_);
        // The bare key is kept beside the text, since the shown text also carries the isolation
        // and the kind and could not be used as a key.
        item->setData(Qt::UserRole, name);
    }
    column->addWidget(builtInList_, 1);
    auto *note = new QLabel(QStringLiteral("فقط فایل‌های TTF پشتیبانی می‌شوند"), this);
    note->setStyleSheet(QStringLiteral("color: #757575;"));
    column->addWidget(note);
    // Must come after customList_ is created, because it ends in rebuild(), which clears and fills
    // that list.
    loadCustomFonts();
}

// Takes the names from the disk, sorted by name. The final four characters are cut once, so
// "Vazir.ttf.ttf" becomes "Vazir.ttf", the same name addFontFile() puts in custom_. A missing
// folder leaves the list empty.
void FontManagerDialog::loadCustomFonts()
{
    custom_.clear();
    const QDir folder(fontsFolder());
    if (folder.exists())
        for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
            if (name.endsWith(QLatin1String(".ttf")))
                custom_ << name.chopped(4);
    rebuild();
}

void FontManagerDialog::rebuild()
{
    customList_->clear();
    if (custom_.isEmpty()) {
        auto *item = new QListWidgetItem(QStringLiteral("هیچ فونت سفارشی اضافه نشده است"), customList_);
        // Without flags the line can be neither selected nor activated. It is still an item, so an
        // empty custom_ gives a list with a count of one.
        item->setFlags(Qt::NoItemFlags);
        return;
    }
    for (const QString &name : custom_) {
        // The item has no text of its own; the row widget set on it below is what the user sees,
        // and the name is kept as data.
        auto *item = new QListWidgetItem(customList_);
        item->setData(Qt::UserRole, name);
        auto *row = new QWidget(customList_);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 2, 6, 2);
        layout->addWidget(new QLabel(kindLine(name, QStringLiteral("فونت کاربر")), row), 1);
        auto *remove = new QToolButton(row);
        remove->setIcon(KitStyle::icon(QStringLiteral("delete"), QColor(0xE5, 0x39, 0x35), 18));
        remove->setToolTip(QStringLiteral("حذف"));
        remove->setAccessibleName(QStringLiteral("حذف ") + name);
        // The name is captured by value, because the button outlives this loop and the question is
        // asked only on a later click.
        connect(remove, &QToolButton::clicked, this, [this, name] { confirmDelete(name); });
        layout->addWidget(remove);
        // A list item does not take its height from its widget, so without this hint the row would
        // get the height of an empty line and the button would be cut.
        item->setSizeHint(row->sizeHint());
        customList_->setItemWidget(item, row);
    }
}

void FontManagerDialog::message(const QString &text, bool isError)
{
    UserMessages::showSnack(this, text, isError ? SnackType::error : SnackType::success);
}

void FontManagerDialog::addFont()
{
    // The picker may answer after this dialog is gone; the guarded pointer is then null and the
    // path is dropped.
    QPointer<FontManagerDialog> self(this);
    filePicker()(this, [self](const QString &path) {
        if (self)
            self->addFontFile(path);
    });
}

// A listed name is refused before the file is opened, so picking "Vazir.ttf" again gives
// alreadyAdded even if the new file is damaged. Each failure returns before custom_ is touched,
// which leaves the list as it was.
QString FontManagerDialog::addFontFile(const QString &path)
{
    // The font is listed under the picked file's whole name and kept as that name plus
    // ".ttf", the key the documents store and the font service looks up.
    const QString name = QFileInfo(path).fileName();
    if (custom_.contains(name)) {
        message(alreadyAdded, true);
        return alreadyAdded;
    }
    if (!FontService::isSafeCustomKey(name) || !isLoadableFont(path)) {
        message(addFailed, true);
        return addFailed;
    }
    const QString target = QDir(fontsFolder()).filePath(name + QStringLiteral(".ttf"));
    // The three steps run in this order and stop at the first failure. QFile::copy() refuses to
    // overwrite, so a file already standing under the target name, for example one put there after
    // the list was read, has to be removed first.
    if (!QDir().mkpath(fontsFolder()) || (QFile::exists(target) && !QFile::remove(target)) ||
        !QFile::copy(path, target)) {
        message(addFailed, true);
        return addFailed;
    }
    // The new name goes to the end; it takes its sorted place when the folder is next read by
    // loadCustomFonts().
    custom_ << name;
    rebuild();
    message(added, false);
    return added;
}

// Registers the file's bytes as an application font, asks for its families and takes it out again.
// The families must be read before the removal, since the id means nothing afterwards. A file that
// cannot be opened, or data the font database rejects with a negative id, gives false.
bool FontManagerDialog::isLoadableFont(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    if (id < 0)
        return false;
    const bool hasFamily = !QFontDatabase::applicationFontFamilies(id).isEmpty();
    QFontDatabase::removeApplicationFont(id);
    return hasFamily;
}

void FontManagerDialog::confirmDelete(const QString &name)
{
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("حذف فونت"),
                                QStringLiteral("آیا مطمئن هستید که می‌خواهید فونت ") + name + QStringLiteral(" را حذف کنید؟"),
                                QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *yes = box->addButton(QStringLiteral("حذف"), QMessageBox::DestructiveRole);
    yes->setStyleSheet(QStringLiteral("background: #E53935; color: white;"));
    box->addButton(QStringLiteral("لغو"), QMessageBox::RejectRole);
    // The box does not block, so the deletion hangs on this click; the other button only closes
    // the box. The name is copied because the reference passed in may belong to the row's button,
    // which rebuild() destroys.
    connect(yes, &QPushButton::clicked, this, [this, name] { deleteFont(name); });
    box->open();
}

// When the file no longer exists the result is an empty string, no message appears and the list
// stays as it is. When the removal fails the name also stays listed, since custom_ changes only
// after the file is gone.
QString FontManagerDialog::deleteFont(const QString &name)
{
    const QString file = QDir(fontsFolder()).filePath(name + QStringLiteral(".ttf"));
    if (!QFile::exists(file))
        return {};
    if (!QFile::remove(file)) {
        message(deleteFailed, true);
        return deleteFailed;
    }
    custom_.removeAll(name);
    rebuild();
    message(deleted, false);
    return deleted;
}
