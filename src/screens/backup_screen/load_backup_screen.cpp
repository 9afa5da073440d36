/*
 * Reads a backup file into a preview and restores the chosen records from it. Choosing a file runs
 * a PreviewBackupJob whose result goes into m_selection, and the handlers below change m_selection
 * and then call refresh(), which copies its state into the widgets. RestorePreviewModel reads the
 * same selection for the list, and PreviewDelegate paints its rows from the model's roles.
 * Confirming goes from loadBackup() through restoreWith() to startRestore(), with up to two
 * questions to the user on the way. The restore runs as a RestoreJob, and when it ends the
 * navigator is sent to the splash screen.
 */
#include "screens/backup_screen/load_backup_screen.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "common/widgets/custom_button.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/kit_style.h"
#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "navigator.h"
#include "screens/backup_screen/services/backup_jobs.h"
#include "screens/backup_screen/widgets/newer_stored_question.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "services/address.h"

namespace {

const QString kNoFile = QStringLiteral("هیچ فایلی انتخاب نشده است!");

// Holds the current picker in a function static, built on first use. It is handed out by reference
// so that setFilePicker() can put another one in its place.
LoadBackupScreen::FilePicker &filePicker()
{
    // The default picker opens its dialog without blocking, so the answer arrives later through
    // the callback: the path on fileSelected, or none when the dialog is rejected. The dialog
    // deletes itself on closing, and callers must not expect an answer by the time the call
    // returns.
    static LoadBackupScreen::FilePicker picker = [](QWidget *parent, std::function<void(std::optional<QString>)> answer) {
        auto *dialog = new QFileDialog(parent, QStringLiteral("انتخاب فایل پشتیبان"));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters({QStringLiteral("Backup (*.vcqsv *.vqsv *.cqsv *.cvc *.zip *.qsv *.json)"),
                                QStringLiteral("* (*)")});
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString &f) { answer(f); });
        QObject::connect(dialog, &QFileDialog::rejected, dialog, [answer] { answer(std::nullopt); });
        dialog->open();
    };
    return picker;
}

// The frame is made without a parent, and the layout it is added to takes it over. The style is
// bound to the object name so that labels and boxes inside the card do not get a border of their
// own.
QFrame *card()
{
    auto *c = new QFrame;
    c->setObjectName(QStringLiteral("restoreCard"));
    c->setStyleSheet(QStringLiteral("#restoreCard { background: white; border: 1px solid #e0e0e0; border-radius: 10px; }"));
    return c;
}

// One preview row: tinted amber with an orange edge when stored, teal with a green edge
// when new, rose with a red edge and a mark when the stored record is newer than the
// backup's copy; title, two small lines and, while the filter is on, the check box.
class PreviewDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A row takes the list's width (a list of one column gives each row its whole width),
    // whatever width the list had when the row was first measured: a wider hint would leave
    // the rows wider than the list, cut off at their start behind a sideways scroll bar.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The height must fit what paint() draws: with a font 16 pixels high it is 3 * 16 + 22 =
        // 70, of which 6 go to the gaps around the box, 12 to its padding and 50 to the title and
        // two lines. Change the two methods together.
        return QSize(kNarrowestRow, option.fontMetrics.height() * 3 + 22);
    }

    static constexpr int kNarrowestRow = 120;

    // Works inwards from the row's rectangle. The text area starts as the box less its padding,
    // then loses space at the left, first to the check box and then to the mark, so these must be
    // drawn before the title and the two lines that take what is left.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool exists = index.data(RestorePreviewModel::existsRole).toBool();
        const bool newer = index.data(RestorePreviewModel::newerRole).toBool();
        const QRectF box = QRectF(option.rect).adjusted(4, 3, -4, -3);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // A newer stored record takes the red look whatever its exists flag says, so this case is
        // tested before the other two colours.
        if (newer) {
            p->setPen(QPen(QColor(0xE5, 0x39, 0x35), 2));
            p->setBrush(QColor(0xFF, 0xEB, 0xEE));
        } else {
            p->setPen(QPen(exists ? QColor(0xFB, 0x8C, 0x00) : QColor(0x43, 0xA0, 0x47), 1.2));
            p->setBrush(exists ? QColor(0xFF, 0xF3, 0xE0) : QColor(0xE0, 0xF2, 0xF1));
        }
        p->drawRoundedRect(box, 8, 8);
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(KitStyle::accent(), 2, Qt::DashLine));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(box.adjusted(2, 2, -2, -2), 6, 6);
        }
        QRectF text = box.adjusted(12, 6, -12, -6);
        const QVariant check = index.data(Qt::CheckStateRole);
        // The model gives no check state while the filter is off, so the variant is invalid, no
        // box is drawn and the text keeps the full width.
        if (check.isValid()) {
            // The check box sits at the row's end (the left in a right-to-left layout).
            QStyleOptionButton cb;
            const int s = 18;
            cb.rect = QRect(int(box.left()) + 10, int(box.center().y()) - s / 2, s, s);
            cb.state = QStyle::State_Enabled
                       | (check.value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            option.widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &cb, p, option.widget);
            // The check box covers 10 to 28 pixels from the box's left edge. The text area began
            // at 12 and now begins at 12 + 18 + 10 = 40, which leaves a gap of 12 beside it.
            text.setLeft(text.left() + s + 10);
        }
        const int line = option.fontMetrics.height();
        QFont bold = option.font;
        bold.setBold(true);
        if (newer) {
            // The mark at the row's end of its title line.
            const QString mark = RestorePreviewModel::newerMark();
            // Measured with the bold font because the mark is drawn in bold; the extra 12 pixels
            // give it 6 on either side.
            const int width = QFontMetrics(bold).horizontalAdvance(mark) + 12;
            const QRectF badge(text.left(), text.top(), width, line + 2);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0xE5, 0x39, 0x35));
            p->drawRoundedRect(badge, 5, 5);
            p->setFont(bold);
            p->setPen(Qt::white);
            p->drawText(badge, Qt::AlignCenter, mark);
            // The two small lines use the same text area, so they are narrowed by the mark as well
            // as the title.
            text.setLeft(badge.right() + 6);
        }
        p->setFont(bold);
        p->setPen(QColor(0x21, 0x21, 0x21));
        // AlignAbsolute keeps the text at the right edge. Without it Qt mirrors AlignRight in a
        // right-to-left layout and the text would land at the left.
        const Qt::Alignment align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
        p->drawText(QRectF(text.left(), text.top(), text.width(), line + 2), align,
                    QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideLeft, int(text.width())));
        p->setFont(option.font);
        p->setPen(QColor(0x55, 0x55, 0x55));
        p->drawText(QRectF(text.left(), text.top() + line + 2, text.width(), line), align,
                    index.data(RestorePreviewModel::line1Role).toString());
        p->drawText(QRectF(text.left(), text.top() + 2 * line + 2, text.width(), line), align,
                    index.data(RestorePreviewModel::line2Role).toString());
        p->restore();
    }

    // A mouse release anywhere on the row flips its choice, not just one over the small box, and
    // so do Space and Select. With the filter off there is no check state, so the event is left
    // unhandled.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (!index.data(Qt::CheckStateRole).isValid())
            return false;
        const bool click = event->type() == QEvent::MouseButtonRelease;
        const bool key = event->type() == QEvent::KeyPress
                         && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
                             || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Select);
        if (!click && !key)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // The new state is the opposite of what the model holds now. It goes through setData(),
        // which stores the choice and tells the list and the screen about it.
        const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

} // namespace

// ------------------------------------------------------------------------------ model

RestorePreviewModel::RestorePreviewModel(RestoreSelection &selection, QObject *parent)
    : QAbstractListModel(parent), m_selection(selection)
{
}

// Changing the kind swaps the whole set of rows, so the model is reset rather than patched. The
// screen's refresh() also calls this with an unchanged kind to make the list read the selection
// again; a reset drops the view's current row.
void RestorePreviewModel::show(RestoreSelection::Kind kind)
{
    beginResetModel();
    m_kind = kind;
    endResetModel();
}

// Keeps the kind and makes attached views read the rows, marks and choices afresh.
void RestorePreviewModel::refresh()
{
    beginResetModel();
    endResetModel();
}

// The rows are counted in the selection on each call and no copy is kept here, so a change to the
// selection has to be followed by a reset before the view asks again. A valid parent has no
// children, as the list is flat.
int RestorePreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_selection.rows(m_kind).size());
}

// Serves the delegate and the view from the selection's row of the current kind. An invalid index
// or a row past the end gets an empty value.
QVariant RestorePreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RestoreSelection::Rows &rows = m_selection.rows(m_kind);
    switch (role) {
    case Qt::DisplayRole:
        return rows.at(index.row()).title;
    case Qt::AccessibleTextRole:
        // The mark is painted by the delegate and is not part of the display text, so it is added
        // here for screen readers.
        return rows.newer(index.row()) ? rows.at(index.row()).title + QStringLiteral("، ") + newerMark()
                                       : rows.at(index.row()).title;
    case newerRole:
        return rows.newer(index.row());
    case line1Role:
        return rows.at(index.row()).line1;
    case line2Role:
        return rows.at(index.row()).line2;
    case existsRole:
        return rows.exists(index.row());
    case Qt::CheckStateRole:
        // This empty value is what switches choosing off: the delegate then draws no box and
        // ignores clicks and keys.
        if (!m_selection.filterEnabled)
            return {};
        return m_selection.isChosenAt(m_kind, index.row()) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

// Stores one row's choice, and refuses other roles, invalid indexes and calls while the filter is
// off. dataChanged repaints that row alone, and choicesChanged lets the screen update its
// select-all box, so the list needs no reset and keeps its current row while the user ticks along.
bool RestorePreviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !m_selection.filterEnabled)
        return false;
    m_selection.setChosenAt(m_kind, index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit choicesChanged();
    return true;
}

Qt::ItemFlags RestorePreviewModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (m_selection.filterEnabled)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// ------------------------------------------------------------------------------ screen

void LoadBackupScreen::setFilePicker(FilePicker picker)
{
    // The first call keeps a copy of the default picker before the next line can overwrite it. An
    // empty picker passed later brings that copy back.
    static const FilePicker original = filePicker();
    filePicker() = picker ? std::move(picker) : original;
}

// Builds the page from top to bottom, shows the empty state and then starts reading the given
// file, if there is one. The file is loaded last because loadFile() touches widgets from all the
// cards.
LoadBackupScreen::LoadBackupScreen(const std::optional<QString> &filePath, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadBackupScreen"));
    auto *frame = new ScreenFrame(QStringLiteral("بارگیری فایل بکاپ"), {}, this);
    auto *body = new QWidget;
    body->setMaximumWidth(600);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(10);

    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("kindTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    for (int k = 0; k < RestoreSelection::kindCount; ++k)
        m_tabs->addTab(RestoreSelection::tabTitle(RestoreSelection::Kind(k)));
    // Connected after the tabs are added: the first tab added becomes current and emits
    // currentChanged, which would reach refresh() while most of the widgets do not exist yet.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0)
            showKind(RestoreSelection::Kind(i));
    });
    column->addWidget(m_tabs);

    // 1. The file.
    auto *fileCard = card();
    auto *fileColumn = new QVBoxLayout(fileCard);
    auto *fileRow = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(KitStyle::icon(QStringLiteral("info"), KitStyle::accent(), 26).pixmap(26, 26));
    fileRow->addWidget(icon);
    m_fileLabel = new QLabel;
    m_fileLabel->setObjectName(QStringLiteral("fileName"));
    m_fileLabel->setWordWrap(true);
    // A file's name breaks only between folders, so a long one must not widen the page: the
    // label takes the row's width, and the button goes under it.
    m_fileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileRow->addWidget(m_fileLabel, 1);
    fileColumn->addLayout(fileRow);
    CustomButtonOptions b;
    b.width = 110;
    auto *pick = new CustomButton(QStringLiteral("انتخاب فایل"), [this] { pickFile(); }, b);
    pick->setObjectName(QStringLiteral("pickFile"));
    fileColumn->addWidget(pick, 0, Qt::AlignLeading);
    // How far the reading of a chosen file is (a store of years reads for many seconds).
    m_readText = new QLabel;
    m_readText->setObjectName(QStringLiteral("readProgressText"));
    m_readText->setWordWrap(true);
    fileColumn->addWidget(m_readText);
    m_readBar = new QProgressBar;
    m_readBar->setObjectName(QStringLiteral("readProgress"));
    // The scale is thousandths, as showReading() computes it, so the bar moves in finer steps than
    // the percentage in the text.
    m_readBar->setRange(0, 1000);
    m_readBar->setTextVisible(false);
    m_readBar->setLayoutDirection(Qt::RightToLeft);
    fileColumn->addWidget(m_readBar);
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("readError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: #c62828;"));
    fileColumn->addWidget(m_errorLabel);
    // The stored records newer than the backup's copies, counted by kind.
    m_newerLabel = new QLabel;
    m_newerLabel->setObjectName(QStringLiteral("newerStored"));
    m_newerLabel->setWordWrap(true);
    m_newerLabel->setStyleSheet(QStringLiteral("color: #c62828;"));
    fileColumn->addWidget(m_newerLabel);
    column->addWidget(fileCard);

    // 2. The load filter.
    auto *filterCard = card();
    auto *filterColumn = new QVBoxLayout(filterCard);
    m_filter = new QCheckBox(QStringLiteral("فیلتر بارگیری"));
    m_filter->setObjectName(QStringLiteral("loadFilter"));
    // Uses toggled, which setChecked() emits too, so refresh() has to block this box's signals
    // while it sets it. The boxes below use clicked, which comes from the user's action and not
    // from setChecked().
    connect(m_filter, &QCheckBox::toggled, this, &LoadBackupScreen::setFilterEnabled);
    filterColumn->addWidget(m_filter);
    m_onlyNew = new QCheckBox(QStringLiteral("فقط آیتم‌های جدید"));
    m_onlyNew->setObjectName(QStringLiteral("onlyNew"));
    connect(m_onlyNew, &QCheckBox::clicked, this, &LoadBackupScreen::setOnlyNew);
    filterColumn->addWidget(m_onlyNew);
    m_onlyNewer = new QCheckBox(QStringLiteral("آیتم‌هایی که تاریخ آن‌ها از تاریخ فعلی بالاتر است"));
    m_onlyNewer->setObjectName(QStringLiteral("onlyNewer"));
    connect(m_onlyNewer, &QCheckBox::clicked, this, &LoadBackupScreen::setOnlyNewer);
    filterColumn->addWidget(m_onlyNewer);
    column->addWidget(filterCard);

    // 3. The preview.
    m_previewCard = card();
    // The new object name takes the card out of reach of the style set in card(), so the same look
    // is set again under this name.
    m_previewCard->setObjectName(QStringLiteral("previewCard"));
    m_previewCard->setStyleSheet(QStringLiteral("#previewCard { background: white; border: 1px solid #e0e0e0; border-radius: 10px; }"));
    m_previewCard->setFixedHeight(500);
    auto *previewColumn = new QVBoxLayout(m_previewCard);
    auto *header = new QHBoxLayout;
    m_previewTitle = new QLabel;
    QFont bold = m_previewTitle->font();
    bold.setBold(true);
    m_previewTitle->setFont(bold);
    header->addWidget(m_previewTitle);
    header->addStretch();
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("previewCount"));
    header->addWidget(m_count);
    header->addSpacing(8);
    m_selectAll = new QCheckBox(QStringLiteral("انتخاب همه"));
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    connect(m_selectAll, &QCheckBox::clicked, this, &LoadBackupScreen::toggleSelectAll);
    header->addWidget(m_selectAll);
    previewColumn->addLayout(header);
    m_model = new RestorePreviewModel(m_selection, this);
    // After a single row changes, the select-all box follows without a refresh. Setting it here
    // does not emit clicked, so toggleSelectAll() is not called; otherwise unticking one row would
    // go on to untick the rest.
    connect(m_model, &RestorePreviewModel::choicesChanged, this, [this] {
        m_selectAll->setChecked(m_selection.allChosen(m_kind));
    });
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("previewList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PreviewDelegate(m_list));
    // Holds because the delegate's hint depends on the font and not on the row, so the list can
    // measure one row for a long backup.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewColumn->addWidget(m_list);
    // Shares the card with the list; refresh() shows one of the two, depending on whether the kind
    // has rows.
    m_emptyKind = new QLabel;
    m_emptyKind->setObjectName(QStringLiteral("previewEmpty"));
    m_emptyKind->setWordWrap(true);
    m_emptyKind->setAlignment(Qt::AlignCenter);
    m_emptyKind->setStyleSheet(QStringLiteral("color: #616161; padding: 16px;"));
    previewColumn->addWidget(m_emptyKind);
    column->addWidget(m_previewCard);

    // The confirm button.
    CustomFloatActionButtonOptions fo;
    fo.icon = QStringLiteral("arrow_back");
    fo.label = QStringLiteral("تایید و بارگیری");
    fo.tooltip = QStringLiteral("بارگیری فایل بکاپ");
    auto *confirm = new CustomFloatActionButton([this] { loadBackup(); }, fo);
    confirm->setObjectName(QStringLiteral("confirmRestore"));
    column->addWidget(confirm, 0, Qt::AlignHCenter);
    column->addStretch();
    frame->setBody(body);

    refresh();
    if (filePath && !filePath->isEmpty())
        loadFile(*filePath);
}

// The dialog belongs to the window and may answer after this screen is gone, so the callback holds
// a guarded pointer. No answer or an empty path leaves the present file and preview as they are.
void LoadBackupScreen::pickFile()
{
    if (isBusy())
        return;
    storagePermission();
    QPointer<LoadBackupScreen> self(this);
    filePicker()(window(), [self](std::optional<QString> path) {
        if (self && path && !path->isEmpty())
            self->loadFile(*path);
    });
}

// Starts reading a file, after dropping the previous file's error and selection so that its
// records cannot be confirmed under the new name. It does nothing while a job is running.
void LoadBackupScreen::loadFile(const QString &path)
{
    if (isBusy())
        return;
    m_filePath = path;
    m_readError.clear();
    m_selection.clear();
    auto *job = new PreviewBackupJob(this);
    // Set before refresh(), which takes a non-null reader as the sign to show the progress text
    // and bar.
    m_reader = job;
    refresh();
    // Emptied so that the first report differs from the label even when the last file ended on the
    // same text; showReading() would otherwise skip the update and its signal.
    m_readText->clear();
    showReading(std::nullopt, 0, 0);
    // A kind below zero stands for the file as a whole, so the text then names the backup file
    // instead of a kind.
    connect(job, &JobBase::partProgress, this, [this](int kind, qint64 done, qint64 total) {
        showReading(kind < 0 ? std::nullopt : std::optional<RestoreSelection::Kind>(RestoreSelection::Kind(kind)), done,
                    total);
    });
    connect(job, &PreviewBackupJob::finished, this, [this, job](std::shared_ptr<RestoreSelection::Preview> p) {
        job->deleteLater();
        // Cleared before applyFilter(), whose refresh() would otherwise still show the file as
        // being read.
        m_reader = nullptr;
        if (p->ok) {
            // If taking over the preview throws, the error is shown and the steps below still run.
            // fileRead then reports whether the selection holds a backup.
            try {
                m_selection.setPreview(std::move(*p));
            } catch (const std::exception &e) {
                ErrorHandler::errorManger(this, e, {.route = QStringLiteral("LoadBackupScreen loadBackupItems"),
                                                    .title = QStringLiteral("خطا در خواندن فایل")});
            }
        } else {
            m_readError = LoadBackupTools::toldOf(p->error, p->damage).value_or(p->error);
        }
        applyFilter();
        emit fileRead(m_selection.hasBackup());
    });
    // Started after the connections are made, so that no report or result is missed.
    job->start(path);
}

// Puts a progress report into the bar and the text. With 1234 of 5000 done the bar stands at 246
// of 1000 and the text says 24 percent. The signal goes out when the text changes, so a run of
// reports within one percent of the same kind gives one signal. An unknown total of 0 counts as no
// progress.
void LoadBackupScreen::showReading(std::optional<RestoreSelection::Kind> kind, qint64 done, qint64 total)
{
    const QString text = readingText(kind, done, total);
    m_readBar->setValue(total > 0 ? int(std::clamp<qint64>(done * 1000 / total, 0, 1000)) : 0);
    if (m_readText->text() == text)
        return;
    m_readText->setText(text);
    emit readProgress(text);
}

QString LoadBackupScreen::readingText(std::optional<RestoreSelection::Kind> kind, qint64 done, qint64 total)
{
    const qint64 percent = total > 0 ? std::clamp<qint64>(done * 100 / total, 0, 100) : 0;
    return QStringLiteral("خواندن ")
           + (kind ? RestoreSelection::kindLabel(*kind) : QStringLiteral("فایل پشتیبان")) + QStringLiteral(" … ")
           + utils::showCount(percent) + QStringLiteral("٪");
}

void LoadBackupScreen::showKind(RestoreSelection::Kind kind)
{
    m_kind = kind;
    // A call from elsewhere has to move the tab too, and that emits currentChanged and enters this
    // method again. The inner call finds the tab already in place, so the nesting ends there.
    if (m_tabs->currentIndex() != int(kind))
        m_tabs->setCurrentIndex(int(kind));
    applyFilter();
}

// Filters the shown kind again and updates the widgets. refresh() runs after an error as well, so
// the page still shows what the selection holds.
void LoadBackupScreen::applyFilter()
{
    try {
        m_selection.applyFilter(m_kind);
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.route = QStringLiteral("LoadBackupScreen applyFilter"),
                                            .title = QStringLiteral("خطا در خواندن فایل")});
    }
    refresh();
}

void LoadBackupScreen::setFilterEnabled(bool on)
{
    m_selection.filterEnabled = on;
    applyFilter();
}

// The two narrowing choices exclude each other: setting either one clears the other, and refresh()
// then unticks its box.
void LoadBackupScreen::setOnlyNew(bool on)
{
    m_selection.onlyNew = on;
    m_selection.onlyNewer = false;
    applyFilter();
}

void LoadBackupScreen::setOnlyNewer(bool on)
{
    m_selection.onlyNewer = on;
    m_selection.onlyNew = false;
    applyFilter();
}

// Affects the shown kind alone. The rows are not filtered again, and the model reset within
// refresh() redraws their boxes.
void LoadBackupScreen::toggleSelectAll(bool on)
{
    m_selection.setAllChosen(m_kind, on);
    refresh();
}

// Copies the present state into the widgets without filtering or reading anything, so it can be
// called after any change to the selection, the file or the jobs. A new piece of visible state
// should be set here too.
void LoadBackupScreen::refresh()
{
    const bool reading = m_reader != nullptr;
    if (!m_filePath) {
        m_fileLabel->setText(QStringLiteral("هیچ فایلی انتخاب نشده است"));
        m_fileLabel->setToolTip(QString());
    } else {
        const QString name = BidiText::path(LoadBackupTools::extractFileName(*m_filePath));
        m_fileLabel->setText(reading ? name + QStringLiteral(" (در حال خواندن...)") : name);
        m_fileLabel->setToolTip(name);
    }
    m_readText->setVisible(reading);
    m_readBar->setVisible(reading);
    m_errorLabel->setText(m_readError.isEmpty() ? QString() : QStringLiteral("فایل خوانده نشد: ") + m_readError);
    m_errorLabel->setVisible(!m_readError.isEmpty());

    // Without the blocker, setting the filter box would call setFilterEnabled(), which filters and
    // comes back into this method.
    const QSignalBlocker b1(m_filter), b2(m_onlyNew), b3(m_onlyNewer), b4(m_selectAll);
    m_filter->setChecked(m_selection.filterEnabled);
    m_onlyNew->setChecked(m_selection.onlyNew);
    m_onlyNewer->setChecked(m_selection.onlyNewer);
    m_onlyNew->setVisible(m_selection.filterEnabled);
    m_onlyNewer->setVisible(m_selection.filterEnabled);

    const auto &rows = m_selection.rows(m_kind);
    // A file read shows every kind's panel: one it holds none of says so.
    const bool empty = rows.isEmpty();
    // Before a file is read there are neither rows nor a backup, so the card stays hidden.
    m_previewCard->setVisible(!empty || m_selection.hasBackup());
    m_list->setVisible(!empty);
    m_emptyKind->setVisible(empty);
    m_emptyKind->setText(emptyKindText(m_kind));
    // setFixedHeight() pins both the minimum and the maximum, so both are released for the short
    // message; otherwise the empty card would stay 500 pixels high.
    if (empty) {
        m_previewCard->setMinimumHeight(0);
        m_previewCard->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_previewCard->setFixedHeight(500);
    }
    m_previewTitle->setText(QStringLiteral("پیش‌نمایش ") + RestoreSelection::kindLabel(m_kind));
    m_count->setText(QStringLiteral("تعداد: ") + utils::showCount(rows.size()));
    // Summed over all kinds, so the warning also covers records under tabs that are not open.
    qint64 newer = 0;
    for (int k = 0; k < RestoreSelection::kindCount; ++k)
        newer += m_selection.newerCount(RestoreSelection::Kind(k));
    m_newerLabel->setText(newer > 0 ? newerText(newer, newerKinds(m_selection, false)) : QString());
    m_newerLabel->setVisible(newer > 0);
    m_selectAll->setVisible(m_selection.filterEnabled);
    m_selectAll->setChecked(m_selection.allChosen(m_kind));
    m_model->show(m_kind);
}

NewerStoredQuestion *LoadBackupScreen::newerQuestion() const { return m_question; }

QString LoadBackupScreen::emptyKindText(RestoreSelection::Kind kind)
{
    return QStringLiteral("این فایل پشتیبان رکوردی از «%1» ندارد.").arg(RestoreSelection::kindLabel(kind));
}

QString LoadBackupScreen::newerText(qint64 count, const QString &kinds)
{
    return QStringLiteral("%1 رکورد در برنامه از نسخه‌اش در این فایل تازه‌تر است (%2)؛ در پیش‌نمایش با «%3» نشان داده شده است. "
                          "پیش از بازگرداندن پرسیده می‌شود که نسخه برنامه بماند یا نه.")
        .arg(utils::showCount(count), kinds, RestorePreviewModel::newerMark());
}

// Lists the kinds that have newer stored records, each with its count, and leaves out kinds with
// none. The warning on the page counts the whole file, while the question before a restore counts
// the chosen records.
QString LoadBackupScreen::newerKinds(const RestoreSelection &selection, bool chosenOnly)
{
    QStringList parts;
    for (int k = 0; k < RestoreSelection::kindCount; ++k) {
        const auto kind = RestoreSelection::Kind(k);
        const qint64 n = chosenOnly ? selection.newerChosenCount(kind) : selection.newerCount(kind);
        if (n > 0)
            parts << RestoreSelection::kindLabel(kind) + QStringLiteral(": ") + utils::showCount(n);
    }
    return parts.join(QStringLiteral("، "));
}

// First step of a restore: checks that there is something to restore and asks about newer stored
// records when some are chosen. True means the request was passed on or the question was put, not
// that records were restored.
bool LoadBackupScreen::loadBackup()
{
    // An open question blocks a second confirm, which could otherwise lead to two answers for the
    // same restore.
    if (isBusy() || m_question || m_wholeQuestion)
        return false;
    // A file that failed to read passes this test because it has an error text, and the next test
    // reports that text instead of saying no file was chosen.
    if (!m_filePath || (!m_selection.hasBackup() && m_readError.isEmpty())) {
        UserMessages::showSnack(this, kNoFile, SnackType::warning);
        return false;
    }
    if (!m_selection.hasBackup()) {
        // A file that could not be read restores nothing.
        UserMessages::showSnack(this, QStringLiteral("فایل خوانده نشد: ") + m_readError, SnackType::error);
        return false;
    }
    // What is stored now: a record changed since the preview counts too.
    try {
        m_selection.markStored();
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.route = QStringLiteral("LoadBackupScreen loadBackup"),
                                            .title = QStringLiteral("خطا در بارگیری فایل")});
        return false;
    }
    // Brings the marks in the preview up to date with what markStored() found, so they agree with
    // the count in the question.
    refresh();
    const qint64 newer = m_selection.newerChosenCount();
    if (newer == 0) {
        // Kept all the same: a record changed during the restore is not put over.
        restoreWith(LoadBackupTools::NewerStored::keep);
        return true;
    }
    // The question hangs on the window and may be answered after this screen is gone. Any answer
    // other than keep or replace ends the attempt without changing anything.
    QPointer<LoadBackupScreen> self(this);
    m_question = NewerStoredQuestion::ask(window(), newer, newerKinds(m_selection, true),
                                          [self](NewerStoredQuestion::Answer answer) {
                                              if (!self)
                                                  return;
                                              if (answer == NewerStoredQuestion::Answer::keep)
                                                  self->restoreWith(LoadBackupTools::NewerStored::keep);
                                              else if (answer == NewerStoredQuestion::Answer::replace)
                                                  self->restoreWith(LoadBackupTools::NewerStored::replace);
                                          });
    return true;
}

// Second step: lets the selection decide whether the user must be asked about a whole backup
// first. The checks are repeated because time may have passed while the earlier question was open.
void LoadBackupScreen::restoreWith(LoadBackupTools::NewerStored newer)
{
    if (isBusy() || !m_selection.hasBackup() || !m_filePath)
        return;
    const RestoreSelection::WholeBeforeRestore whole = m_selection.wholeBeforeRestore(*m_filePath, newer);
    if (!whole.ask) {
        startRestore(newer, whole.whole);
        return;
    }
    QPointer<LoadBackupScreen> self(this);
    m_wholeQuestion = WholeBackupQuestion::ask(window(), [self, newer](WholeBackupQuestion::Answer answer) {
        if (!self || answer == WholeBackupQuestion::Answer::cancel)
            return;
        // An answer settles the choice as true or false. On the path without a question the
        // selection's own value is passed on instead.
        self->startRestore(newer, answer == WholeBackupQuestion::Answer::whole);
    });
}

// Last step: prepares the records, puts up the progress dialog and starts the job. An error while
// preparing is reported before any dialog is opened or job created.
void LoadBackupScreen::startRestore(LoadBackupTools::NewerStored newer, std::optional<bool> whole)
{
    if (isBusy() || !m_selection.hasBackup())
        return;
    // A previewed file is read again for the chosen records; a container held whole
    // gives them at once.
    std::optional<DB> container;
    LoadBackupTools::Choose choose;
    try {
        // Exactly one of the two is filled: the chooser when the selection has a source to read
        // from, the container otherwise. The start call at the end picks its form by whether the
        // container is set.
        if (m_selection.source())
            choose = m_selection.chooser();
        else
            container = m_selection.chosenContainer();
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.route = QStringLiteral("LoadBackupScreen loadBackup"),
                                            .title = QStringLiteral("خطا در بارگیری فایل")});
        return;
    }
    auto *job = new RestoreJob(this);
    m_restorer = job;
    auto *progress = new QProgressDialog(QStringLiteral("در حال بازگرداندن داده‌ها و تصاویر..."), QString(), 0, 0, window());
    progress->setObjectName(QStringLiteral("restoreProgress"));
    progress->setWindowTitle(QStringLiteral("بارگیری فایل بکاپ"));
    progress->setCancelButton(nullptr);
    progress->setMinimumDuration(0);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setLayoutDirection(Qt::RightToLeft);
    // The bar is moved by hand: the dialog's own setValue runs the event loop while it is
    // modal, where the job's end can close and delete the dialog under it.
    auto *bar = new QProgressBar;
    // An equal minimum and maximum show a busy bar until the first report brings a total.
    bar->setRange(0, 0);
    progress->setBar(bar);
    m_progress = progress;
    progress->open();
    // The bar is the context of this connection and belongs to the dialog, so once the dialog is
    // deleted the reports stop reaching the two captured pointers. A total of 0 leaves the bar as
    // it was.
    connect(job, &JobBase::progress, bar, [progress, bar](qint64 done, qint64 total) {
        if (total > 0) {
            bar->setMaximum(int(total));
            bar->setValue(int(done));
            progress->setLabelText(QStringLiteral("در حال بازگرداندن تصاویر: ")
                                   + utils::toPersianDigits(QStringLiteral("%1 از %2").arg(done).arg(total)));
        }
    });
    connect(job, &RestoreJob::merging, bar, [progress, bar](qint64 done, qint64 total) {
        // The bar counts in int, so larger numbers are held at the greatest int, 2147483647; the
        // text still shows the full ones. The maximum is set with each report because the image
        // progress uses the same bar with another total.
        bar->setMaximum(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
        bar->setValue(int(std::min<qint64>(done, std::numeric_limits<int>::max())));
        progress->setLabelText(mergingText(done, total));
    });
    // Until the records are in, the window stays open and the dialog up.
    window()->installEventFilter(this);
    progress->installEventFilter(this);
    // Undoes the set-up whatever the report says, hands the report on and then opens the splash
    // screen. That last call is queued, so this handler finishes before the navigator removes the
    // open screens.
    connect(job, &RestoreJob::finished, this, [this, job](const LoadBackupTools::RestoreReport &report) {
        job->deleteLater();
        // Must come before the dialog is closed: eventFilter() refuses to close it for as long as
        // m_restorer is set.
        m_restorer = nullptr;
        window()->removeEventFilter(this);
        if (m_progress)
            m_progress->close();
        emit restoreFinished(report);
        // Start over: the splash screen reloads the start data.
        if (RouteNavigator *nav = RouteNavigator::instance())
            QMetaObject::invokeMethod(nav, [nav] { nav->openAndRemoveAll(QStringLiteral("/splash-screen")); },
                                      Qt::QueuedConnection);
    });
    // Started last, with the connections and event filters in place. The container is moved into
    // the job, while the other form passes the source and the chooser along with the record count.
    if (container)
        job->start(std::move(*container), m_filePath, LoadBackupTools::Limits(), newer, whole);
    else
        job->start(*m_selection.source(), choose, LoadBackupTools::Limits(), m_selection.recordCount(), newer, whole);
}

QString LoadBackupScreen::mergingText(qint64 done, qint64 total)
{
    return QStringLiteral("در حال بازیابی… ") + utils::addSeparator(double(done)) + QStringLiteral(" از ")
           + utils::addSeparator(double(total))
           + QStringLiteral(" رکورد");
}

// Keeps the window and the progress dialog open while a restore is running, and lets events
// through as soon as m_restorer is cleared. Escape is caught on the dialog because QDialog would
// dismiss itself on that key.
bool LoadBackupScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (m_restorer && (watched == window() || watched == m_progress)) {
        const bool closing = event->type() == QEvent::Close;
        const bool escape = event->type() == QEvent::KeyPress && watched == m_progress
                            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        if (closing || escape) {
            // Ignoring the event tells Qt that the close was refused, and returning true keeps it
            // from the widget's own handler. The warning appears for a close attempt and not for
            // Escape.
            event->ignore();
            if (closing)
                UserMessages::showSnack(this, restoreRunning, SnackType::warning);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
