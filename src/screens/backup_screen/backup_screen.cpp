#include "screens/backup_screen/backup_screen.h"
#include "common/widgets/plain_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QToolButton>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "common/time/time.h"
#include "common/widgets/custom_button.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/kit_style.h"
#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "screens/backup_screen/services/backup_jobs.h"
#include "screens/backup_screen/widgets/backup_tiles.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace {

BackupScreen::FolderPicker &folderPicker()
{
    static BackupScreen::FolderPicker picker = [](QWidget *parent, std::function<void(std::optional<QString>)> answer) {
        auto *dialog = new QFileDialog(parent, QStringLiteral("انتخاب مکان ذخیره فایل پشتیبان"));
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString &f) { answer(f); });
        QObject::connect(dialog, &QFileDialog::rejected, dialog, [answer] { answer(std::nullopt); });
        dialog->open();
    };
    return picker;
}

QLabel *boldLabel(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QFrame *card()
{
    auto *c = new QFrame;
    c->setObjectName(QStringLiteral("backupCard"));
    c->setStyleSheet(QStringLiteral("#backupCard { background: white; border: 1px solid #e0e0e0; border-radius: 10px; }"));
    return c;
}

// The clickable header of the filter drawer.
class DrawerHeader : public QFrame {
public:
    explicit DrawerHeader(std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            m_onTap();
        else
            QFrame::keyPressEvent(e);
    }

private:
    std::function<void()> m_onTap;
};

// A section or category chip: filled with the accent and a check mark when selected,
// dark when not. A tap (or Space) flips it.
QToolButton *chip(const QString &label, bool selected, std::function<void()> onTap)
{
    auto *b = new QToolButton;
    b->setText(PlainTexts::buttonText(label));
    b->setCheckable(true);
    b->setChecked(selected);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIcon(KitStyle::icon(selected ? QStringLiteral("check_circle") : QStringLiteral("close"),
                              selected ? Qt::white : QColor(0xBD, 0xBD, 0xBD), 16));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(32);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(selected ? QStringLiteral("QToolButton { background: #ED921B; color: white; border-radius: 14px; padding: 4px 10px; }"
                                               "QToolButton:focus { border: 2px solid #5D4037; }")
                              : QStringLiteral("QToolButton { background: #424242; color: #EEEEEE; border-radius: 14px; padding: 4px 10px; }"
                                               "QToolButton:focus { border: 2px solid #ED921B; }"));
    QObject::connect(b, &QToolButton::clicked, b, [onTap] { onTap(); });
    return b;
}

int sectionsOn(const BackupFilterOptions &o)
{
    return int(o.includeItems) + int(o.includeWares) + int(o.includeBills) + int(o.includeOrders)
           + int(o.includeCustomers) + int(o.includeNotes) + int(o.includeExpenses);
}

} // namespace

void BackupScreen::setFolderPicker(FolderPicker picker)
{
    static const FolderPicker original = folderPicker();
    folderPicker() = picker ? std::move(picker) : original;
}

QString BackupScreen::summaryText(const BackupFilterOptions &o)
{
    QStringList parts;
    const int on = sectionsOn(o);
    parts << (on == 7 ? QStringLiteral("تمام بخش‌ها") : utils::showCount(on) + QStringLiteral(" بخش از ۷ بخش انتخاب شده"));
    if (o.useDateFilter && o.fromDate)
        parts << QStringLiteral("از ") + JalaliTools::formatDigits(o.fromDate->toLocalTime().date());
    if (o.useCategoryFilter)
        parts << QStringLiteral("فیلتر دسته‌بندی فعال");
    return parts.join(QStringLiteral(" | "));
}

BackupScreen::BackupScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backupScreen"));
    getData();
    loadAvailableCategories();

    auto *frame = new ScreenFrame(QStringLiteral("پشتیبان‌گیری و اشتراک‌گذاری"), {}, this);
    QVBoxLayout *column = frame->setCardBody(550, 16, 12);

    // 1. Name.
    auto *nameCard = card();
    auto *nameColumn = new QVBoxLayout(nameCard);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(boldLabel(QStringLiteral("نام فایل پشتیبان:")));
    nameRow->addStretch();
    m_dateStamp = new QCheckBox(QStringLiteral("پسوند تاریخ"));
    m_dateStamp->setObjectName(QStringLiteral("dateStamp"));
    m_dateStamp->setChecked(m_appendDate);
    connect(m_dateStamp, &QCheckBox::toggled, this, [this](bool on) { m_appendDate = on; });
    nameRow->addWidget(m_dateStamp);
    nameColumn->addLayout(nameRow);
    CustomTextFieldOptions nameOptions;
    nameOptions.maxLength = maxNameLength;
    nameOptions.hint = QString::fromLatin1(BackupTools::defaultFileName);
    m_nameField = new CustomTextField(nameOptions);
    m_nameField->setObjectName(QStringLiteral("backupName"));
    m_nameField->setText(m_backupName);
    connect(m_nameField, &CustomTextField::textChanged, this, &BackupScreen::onNameChanged);
    nameColumn->addWidget(m_nameField);
    m_nameError = new QLabel;
    m_nameError->setObjectName(QStringLiteral("backupNameError"));
    m_nameError->setStyleSheet(QStringLiteral("color: #c62828;"));
    m_nameError->setWordWrap(true);
    m_nameError->hide();
    nameColumn->addWidget(m_nameError);
    column->addWidget(nameCard);

    // 2. The filter drawer.
    m_drawer = new QFrame;
    m_drawer->setObjectName(QStringLiteral("filterDrawer"));
    auto *drawerColumn = new QVBoxLayout(m_drawer);
    auto *header = new DrawerHeader([this] { setFiltersOpen(!m_filtersOpen); });
    header->setObjectName(QStringLiteral("filterHeader"));
    auto *headerRow = new QHBoxLayout(header);
    auto *filterIcon = new QLabel;
    filterIcon->setPixmap(KitStyle::icon(QStringLiteral("sort"), KitStyle::accent(), 22).pixmap(22, 22));
    headerRow->addWidget(filterIcon);
    auto *titles = new QVBoxLayout;
    titles->addWidget(boldLabel(QStringLiteral("منوی فیلترهای پشتیبان‌گیری")));
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("filterSummary"));
    QFont small = m_summary->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_summary->setFont(small);
    m_summary->setStyleSheet(QStringLiteral("color: #666;"));
    m_summary->setWordWrap(true);
    titles->addWidget(m_summary);
    headerRow->addLayout(titles, 1);
    m_arrow = new QLabel;
    headerRow->addWidget(m_arrow);
    drawerColumn->addWidget(header);
    m_drawerBody = new QWidget;
    m_drawerBody->setObjectName(QStringLiteral("filterBody"));
    drawerColumn->addWidget(m_drawerBody);
    column->addWidget(m_drawer);

    // 3. The two backup tiles.
    auto *tiles = new QHBoxLayout;
    auto *full = new FancyButtonTileVertical(QStringLiteral("add_photo"), QStringLiteral("پشتیبان‌گیری کامل"),
                                             QStringLiteral("پشتیبان‌گیری داده‌ها و تصاویر کالا"),
                                             QStringLiteral("پشتیبان‌گیری"), [this] { startBackup(false); });
    full->setObjectName(QStringLiteral("fullBackup"));
    auto *quick = new FancyButtonTileVertical(QStringLiteral("done"), QStringLiteral("پشتیبان‌گیری پایگاه داده"),
                                              QStringLiteral("پشتیبان‌گیری فقط داده‌ها (بدون تصاویر)"),
                                              QStringLiteral("پشتیبان‌گیری"), [this] { startBackup(true); });
    quick->setObjectName(QStringLiteral("quickBackup"));
    tiles->addWidget(full);
    tiles->addWidget(quick);
    column->addLayout(tiles);

    // 4. Backup on exit.
    m_exitSwitch = new QCheckBox(QStringLiteral("پشتیبان‌گیری اتوماتیک در موقع خروج از برنامه"));
    m_exitSwitch->setObjectName(QStringLiteral("backupOnExit"));
    m_exitSwitch->setChecked(m_backupOnExit);
    connect(m_exitSwitch, &QCheckBox::toggled, this, &BackupScreen::setBackupOnExit);
    column->addWidget(m_exitSwitch);

    // 5. The restore screen.
    auto *restore = new FancyButtonTile(QStringLiteral("arrow_back"), QStringLiteral("بارگذاری فایل پشتیبان"),
                                        QStringLiteral("انتخاب"), [this] { openRestore(); });
    restore->setObjectName(QStringLiteral("openRestore"));
    column->addWidget(restore);

    // 6, 7. The folder.
    column->addWidget(boldLabel(QStringLiteral("انتخاب مسیر فایل پشتیبان:")));
    auto *folderCard = card();
    auto *folderRow = new QHBoxLayout(folderCard);
    auto *folderIcon = new QLabel;
    folderIcon->setPixmap(KitStyle::icon(QStringLiteral("image"), KitStyle::accent(), 28).pixmap(28, 28));
    folderRow->addWidget(folderIcon);
    m_folderLabel = new QLabel;
    m_folderLabel->setObjectName(QStringLiteral("backupFolder"));
    m_folderLabel->setWordWrap(true);
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    utils::copyAsItIs(m_folderLabel);
    folderRow->addWidget(m_folderLabel, 1);
    CustomButtonOptions pick;
    pick.width = 90;
    auto *pickFolder = new CustomButton(QStringLiteral("انتخاب"), [this] { chooseFolder(); }, pick);
    pickFolder->setObjectName(QStringLiteral("chooseFolder"));
    folderRow->addWidget(pickFolder);
    column->addWidget(folderCard);

    refresh();
}

// Every change of the folder or the exit backup is stored as it is made.
BackupScreen::~BackupScreen() = default;

void BackupScreen::getData()
{
    // Without a stored shop record the defaults of a new one hold.
    const auto shop = ShopRecord::load();
    // The folder the exit backup writes into, the default one when none is stored.
    m_backupFolder = BackupTools::folderFor(shop ? shop->backupDirectory : std::nullopt);
    m_backupOnExit = shop && shop->backupOnExit.value_or(false);
}

void BackupScreen::loadAvailableCategories()
{
    auto nonEmpty = [](const QStringList &list) {
        QStringList out;
        for (const QString &c : list)
            if (!c.trimmed().isEmpty() && !out.contains(c))
                out << c;
        return out;
    };
    try {
        m_itemCategories = nonEmpty(YurnBoxes::getItemCategories());
        m_wareCategories = nonEmpty(YurnBoxes::getRawWareCategories());
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.title = QStringLiteral("BackupScreen loadCategories error")});
    }
    m_options.itemCategories = m_itemCategories;
    m_options.wareCategories = m_wareCategories;
}

void BackupScreen::storeInfoShop()
{
    // Closing at the end of the run, after the boxes: nothing to keep it in.
    if (!YurnBoxes::isOpen(YurnBoxes::shopDb))
        return;
    try {
        Shop shop = ShopRecord::loadOrDefault();
        shop.backupDirectory = m_backupFolder;
        shop.backupOnExit = m_backupOnExit;
        ShopRecord::store(shop);
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("ذخیره تنظیمات پشتیبان‌گیری انجام نشد")});
    }
}

void BackupScreen::onNameChanged(const QString &text)
{
    const auto error = BackupTools::nameError(text);
    m_nameValid = !error;
    m_nameError->setText(error.value_or(QString()));
    m_nameError->setVisible(error.has_value());
    if (!error)
        m_backupName = text.isEmpty() ? QString::fromLatin1(BackupTools::defaultFileName) : text;
}

void BackupScreen::setFiltersOpen(bool open)
{
    m_filtersOpen = open;
    refresh();
}

void BackupScreen::setOptions(const BackupFilterOptions &options)
{
    m_options = options;
    refresh();
}

void BackupScreen::setBackupOnExit(bool on)
{
    if (m_backupOnExit == on)
        return;
    m_backupOnExit = on;
    m_exitSwitch->setChecked(on);
    storeInfoShop();
}

void BackupScreen::setBackupFolder(const std::optional<QString> &folder)
{
    m_backupFolder = folder;
    refresh();
    storeInfoShop();
}

void BackupScreen::chooseFolder()
{
    storagePermission();
    QPointer<BackupScreen> self(this);
    folderPicker()(window(), [self](std::optional<QString> folder) {
        if (self && folder && !folder->isEmpty())
            self->setBackupFolder(*folder);
    });
}

bool BackupScreen::startBackup(bool quick)
{
    if (!m_nameValid) {
        m_nameField->lineEdit()->setFocus();
        return false;
    }
    if (m_job)
        return false;
    auto *job = new BackupJob(this);
    if (!job->start(BackupTools(quick, m_backupName, m_appendDate, Clock::now()), m_backupFolder, m_options)) {
        job->deleteLater();
        emit backupFinished(std::nullopt);
        return false;
    }
    m_job = job;
    auto *progress = new QProgressDialog(QStringLiteral("در حال ذخیره فایل پشتیبان..."), QString(), 0, 0, window());
    progress->setObjectName(QStringLiteral("backupProgress"));
    progress->setWindowTitle(QStringLiteral("پشتیبان‌گیری"));
    progress->setCancelButton(nullptr);
    progress->setMinimumDuration(0);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setLayoutDirection(Qt::RightToLeft);
    // The bar is moved by hand: the dialog's own setValue runs the event loop while it is
    // modal, where the job's end can close and delete the dialog under it.
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);
    progress->setBar(bar);
    m_progress = progress;
    progress->open();
    connect(job, &JobBase::progress, bar, [bar](qint64 done, qint64 total) {
        if (total > 0) {
            bar->setMaximum(int(total));
            bar->setValue(int(done));
        }
    });
    connect(job, &BackupJob::finished, this, [this, job](std::optional<QString> path) {
        job->deleteLater();
        m_job = nullptr;
        if (m_progress)
            m_progress->close();
        emit backupFinished(path);
    });
    return true;
}

void BackupScreen::openRestore()
{
    utils::goTo(this, QStringLiteral("load-backup-screen"));
}

void BackupScreen::refresh()
{
    m_summary->setText(summaryText(m_options));
    m_arrow->setPixmap(KitStyle::icon(m_filtersOpen ? QStringLiteral("up") : QStringLiteral("down"), QColor(0x55, 0x55, 0x55), 22)
                           .pixmap(22, 22));
    m_drawer->setStyleSheet(m_filtersOpen
                                ? QStringLiteral("#filterDrawer { background: #fff8ee; border: 2px solid #ED921B; border-radius: 12px; }")
                                : QStringLiteral("#filterDrawer { background: white; border: 1px solid #e0e0e0; border-radius: 12px; }"));
    m_folderLabel->setText(m_backupFolder && !m_backupFolder->isEmpty() ? BidiText::path(*m_backupFolder)
                                                                        : QStringLiteral("هیچ مسیری انتخاب نشده است"));
    rebuildDrawer();
}

void BackupScreen::rebuildDrawer()
{
    // Keep the keyboard focus on the same control across the rebuild.
    QString focused;
    if (QWidget *f = QApplication::focusWidget(); f && m_drawerBody->isAncestorOf(f))
        focused = f->objectName();
    delete m_drawerBody->layout();
    qDeleteAll(m_drawerBody->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_drawerBody->setVisible(m_filtersOpen);
    if (!m_filtersOpen)
        return;
    auto *body = new QVBoxLayout(m_drawerBody);
    body->setContentsMargins(4, 0, 4, 4);

    auto change = [this](std::function<void(BackupFilterOptions &)> edit) {
        return [this, edit](bool value) {
            Q_UNUSED(value);
            BackupFilterOptions o = m_options;
            edit(o);
            // Rebuilt after the control's own handler has returned.
            QMetaObject::invokeMethod(this, [this, o] { setOptions(o); }, Qt::QueuedConnection);
        };
    };

    // Sections.
    auto *sectionsRow = new QHBoxLayout;
    sectionsRow->addWidget(boldLabel(QStringLiteral("بخش‌های پشتیبان‌گیری:")));
    sectionsRow->addStretch();
    auto *all = new QCheckBox(QStringLiteral("انتخاب همه بخش‌ها"));
    all->setObjectName(QStringLiteral("allSections"));
    all->setChecked(sectionsOn(m_options) == 7);
    connect(all, &QCheckBox::toggled, this, [this, change](bool v) {
        change([v](BackupFilterOptions &o) { o.toggleSelectAll(v); })(v);
    });
    sectionsRow->addWidget(all);
    body->addLayout(sectionsRow);
    struct Section {
        const char *id;
        QString label;
        bool BackupFilterOptions::*flag;
    };
    const QList<Section> sections = {
        {"items", QStringLiteral("آیتم‌ها / کالاها"), &BackupFilterOptions::includeItems},
        {"wares", QStringLiteral("کالاهای خام"), &BackupFilterOptions::includeWares},
        {"bills", QStringLiteral("فاکتورها"), &BackupFilterOptions::includeBills},
        {"orders", QStringLiteral("سفارشات"), &BackupFilterOptions::includeOrders},
        {"customers", QStringLiteral("مشتریان"), &BackupFilterOptions::includeCustomers},
        {"notes", QStringLiteral("یادداشت‌ها"), &BackupFilterOptions::includeNotes},
        {"expenses", QStringLiteral("هزینه‌ها و پرداخت‌ها"), &BackupFilterOptions::includeExpenses},
    };
    auto *chips = new QWidget;
    auto *grid = new QGridLayout(chips);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    for (int i = 0; i < sections.size(); ++i) {
        const Section &s = sections[i];
        auto flag = s.flag;
        auto *c = chip(s.label, m_options.*flag,
                       [change, flag] { change([flag](BackupFilterOptions &o) { o.*flag = !(o.*flag); })(true); });
        c->setObjectName(QStringLiteral("section_") + QLatin1String(s.id));
        grid->addWidget(c, i / 2, i % 2);
    }
    body->addWidget(chips);

    // Date.
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(boldLabel(QStringLiteral("فیلتر بر اساس تاریخ:")));
    dateRow->addStretch();
    auto *dateSwitch = new QCheckBox;
    dateSwitch->setObjectName(QStringLiteral("dateFilter"));
    dateSwitch->setChecked(m_options.useDateFilter);
    connect(dateSwitch, &QCheckBox::toggled, this, [change](bool v) {
        change([v](BackupFilterOptions &o) {
            o.useDateFilter = v;
            if (v && !o.fromDate)
                o.fromDate = Clock::now().addSecs(-2592000);
        })(v);
    });
    dateRow->addWidget(dateSwitch);
    body->addLayout(dateRow);
    if (m_options.useDateFilter) {
        auto *dateBox = card();
        auto *row = new QHBoxLayout(dateBox);
        auto *from = new QLabel(m_options.fromDate
                                    ? QStringLiteral("از تاریخ: ") + JalaliTools::formatDigits(m_options.fromDate->toLocalTime().date())
                                    : QStringLiteral("تاریخی انتخاب نشده است"));
        from->setObjectName(QStringLiteral("fromDate"));
        row->addWidget(from, 1);
        CustomButtonOptions b;
        b.width = 110;
        b.height = 34;
        auto *pick = new CustomButton(QStringLiteral("انتخاب تاریخ"), [this] {
            QPointer<BackupScreen> self(this);
            TimeTools::chooseDate(window(), m_options.fromDate.value_or(Clock::now()),
                                  [self](const std::optional<QDateTime> &d) {
                                      if (!self || !d)
                                          return;
                                      BackupFilterOptions o = self->m_options;
                                      o.fromDate = *d;
                                      self->setOptions(o);
                                  });
        }, b);
        pick->setObjectName(QStringLiteral("chooseDate"));
        row->addWidget(pick);
        body->addWidget(dateBox);
    }

    // Categories.
    if (m_options.includeItems || m_options.includeWares) {
        auto *catRow = new QHBoxLayout;
        catRow->addWidget(boldLabel(QStringLiteral("فیلتر دسته‌بندی کالاها:")));
        catRow->addStretch();
        auto *catSwitch = new QCheckBox;
        catSwitch->setObjectName(QStringLiteral("categoryFilter"));
        catSwitch->setChecked(m_options.useCategoryFilter);
        connect(catSwitch, &QCheckBox::toggled, this,
                [change](bool v) { change([v](BackupFilterOptions &o) { o.useCategoryFilter = v; })(v); });
        catRow->addWidget(catSwitch);
        body->addLayout(catRow);
        if (m_options.useCategoryFilter) {
            auto addGroup = [&](const QString &title, const QString &id, const QStringList &available,
                                QStringList BackupFilterOptions::*chosen) {
                auto *row = new QHBoxLayout;
                row->addWidget(new QLabel(title));
                row->addStretch();
                auto *allBox = new QCheckBox(QStringLiteral("همه"));
                allBox->setObjectName(id + QStringLiteral("All"));
                allBox->setChecked((m_options.*chosen).size() == available.size());
                connect(allBox, &QCheckBox::toggled, this, [change, chosen, available](bool v) {
                    change([v, chosen, available](BackupFilterOptions &o) { o.*chosen = v ? available : QStringList(); })(v);
                });
                row->addWidget(allBox);
                body->addLayout(row);
                auto *box = new QWidget;
                auto *chipGrid = new QGridLayout(box);
                chipGrid->setContentsMargins(0, 0, 0, 0);
                chipGrid->setSpacing(6);
                for (int i = 0; i < available.size(); ++i) {
                    const QString category = available[i];
                    const bool on = (m_options.*chosen).contains(category);
                    auto *c = chip(category, on, [change, chosen, category] {
                        change([chosen, category](BackupFilterOptions &o) {
                            if ((o.*chosen).contains(category))
                                (o.*chosen).removeAll(category);
                            else
                                (o.*chosen).append(category);
                        })(true);
                    });
                    c->setObjectName(id + QStringLiteral("Chip%1").arg(i));
                    chipGrid->addWidget(c, i / 3, i % 3);
                }
                body->addWidget(box);
            };
            if (m_options.includeItems && !m_itemCategories.isEmpty())
                addGroup(QStringLiteral("دسته‌بندی آیتم‌ها:"), QStringLiteral("itemCategories"), m_itemCategories,
                         &BackupFilterOptions::itemCategories);
            if (m_options.includeWares && !m_wareCategories.isEmpty())
                addGroup(QStringLiteral("دسته‌بندی کالاهای خام:"), QStringLiteral("wareCategories"), m_wareCategories,
                         &BackupFilterOptions::wareCategories);
        }
    }
    if (!focused.isEmpty()) {
        if (auto *w = m_drawerBody->findChild<QWidget *>(focused))
            w->setFocus();
    }
}
