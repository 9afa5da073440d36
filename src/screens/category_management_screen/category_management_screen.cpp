#include "screens/category_management_screen/category_management_screen.h"

#include "common/widgets/text_limit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/category/category_slider.h"
#include "common/image/compression_dialog.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"
#include "screens/category_management_screen/category_rows_model.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "constants/utils.h"
#include <memory>

namespace {

constexpr int rowHeight = 62;
constexpr int avatarRadius = 21;

QPixmap avatarOf(const QString &name, bool isTag, const std::optional<QString> &imagePath)
{
    Category c(name, QString(), imagePath, isTag);
    return categoryAvatar(CategoryEntry{name, isTag, c}, avatarRadius, true);
}

QPushButton *segment(const QString &text, QButtonGroup *group, int id, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCheckable(true);
    b->setMinimumHeight(34);
    b->setStyleSheet(QStringLiteral(
        "QPushButton{border:1px solid #BDBDBD;padding:4px 14px;background:white;border-radius:8px;}"
        "QPushButton:checked{background:#FFE0B2;border-color:%1;font-weight:bold;}"
        "QPushButton:focus{border:2px solid #0D47A1;}").arg(KitStyle::accent().name()));
    group->addButton(b, id);
    return b;
}

// One row: the avatar, the name with the description under it, the drag handle.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, rowHeight}; }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(4, 3, -4, -3);
        const bool selected = option.state & QStyle::State_Selected;
        p->setPen(QPen(QColor(0xE0, 0xE0, 0xE0)));
        p->setBrush(selected ? QColor(0xFF, 0xF3, 0xE0) : QColor(Qt::white));
        p->drawRoundedRect(r, 10, 10);
        if (option.state & QStyle::State_HasFocus)
            KitStyle::drawFocusRing(*p, QRectF(r), 10);
        const QString name = index.data(CategoryRowsModel::NameRole).toString();
        const QString description = index.data(CategoryRowsModel::DescriptionRole).toString();
        const QString image = index.data(CategoryRowsModel::ImageRole).toString();
        const bool isTag = index.data(CategoryRowsModel::IsTagRole).toBool();
        // Right to left: avatar at the right, handle at the left.
        const QRect avatarRect(r.right() - 10 - 2 * avatarRadius, r.center().y() - avatarRadius, 2 * avatarRadius,
                               2 * avatarRadius);
        p->drawPixmap(avatarRect, avatarOf(name, isTag, image.isEmpty() ? std::nullopt : std::optional<QString>(image)));
        const QRect handle(r.left() + 10, r.center().y() - 12, 24, 24);
        p->setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 2, Qt::SolidLine, Qt::RoundCap));
        for (int i = -1; i <= 1; ++i)
            p->drawLine(handle.left() + 4, handle.center().y() + 6 * i, handle.right() - 4, handle.center().y() + 6 * i);
        QRect text(handle.right() + 10, r.top() + 6, avatarRect.left() - handle.right() - 22, r.height() - 12);
        QFont f = option.font;
        f.setPixelSize(14);
        f.setBold(true);
        p->setFont(f);
        p->setPen(QColor(0x21, 0x21, 0x21));
        const QFontMetrics fm(f);
        const int align = Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;
        if (description.isEmpty()) {
            p->drawText(text, align, fm.elidedText(name, Qt::ElideRight, text.width()));
        } else {
            const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
            const QRect bottom(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
            p->drawText(top, align, fm.elidedText(name, Qt::ElideRight, text.width()));
            f.setBold(false);
            f.setPixelSize(12);
            p->setFont(f);
            p->setPen(QColor(0x75, 0x75, 0x75));
            p->drawText(bottom, align, QFontMetrics(f).elidedText(description, Qt::ElideRight, text.width()));
        }
        p->restore();
    }
};

CategoryEditor::FilePicker &filePicker()
{
    static CategoryEditor::FilePicker fn;
    return fn;
}

CategoryEditor::Compressor &compressor()
{
    static CategoryEditor::Compressor fn;
    return fn;
}

} // namespace

// ---- the screen

CategoryManagementScreen::CategoryManagementScreen(const QVariant &isRaw, QWidget *parent)
    : QWidget(parent), m_manager(AppProviders::ware(), isRaw.toBool())
{
    setObjectName(QStringLiteral("categoryManagementScreen"));
    setLayoutDirection(Qt::RightToLeft);
    const bool raw = isRaw.toBool();
    auto *frame = new ScreenFrame(raw ? QStringLiteral("مدیریت دسته\u200cها و تگ\u200cهای کالا")
                                      : QStringLiteral("مدیریت دسته\u200cها و تگ\u200cهای آیتم"),
                                  {}, this);
    QVBoxLayout *column = frame->setCardBody(650, 16, 10);

    // How the category bar shows and orders the entries.
    auto *settings = new QFrame(this);
    settings->setObjectName(QStringLiteral("barSettings"));
    settings->setStyleSheet(QStringLiteral("#barSettings{background:#FAFAFA;border:1px solid #E0E0E0;border-radius:12px;}"));
    auto *settingsColumn = new QVBoxLayout(settings);
    auto *settingsTitle = new QLabel(QStringLiteral("نمایش در نوار دسته\u200cها"), settings);
    settingsTitle->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14px;"));
    settingsColumn->addWidget(settingsTitle);
    auto *displayRow = new QHBoxLayout;
    m_display = new QButtonGroup(this);
    displayRow->addWidget(segment(QStringLiteral("ساده"), m_display, 0, settings));
    displayRow->addWidget(segment(QStringLiteral("با تصویر"), m_display, 1, settings));
    displayRow->addStretch();
    settingsColumn->addLayout(displayRow);
    auto *sortRow = new QHBoxLayout;
    sortRow->addWidget(new QLabel(QStringLiteral("ترتیب نمایش"), settings));
    m_sort = new QComboBox(settings);
    m_sort->setObjectName(QStringLiteral("sortMode"));
    m_sort->addItem(QStringLiteral("دستی (با کشیدن ردیف‌ها)"), QStringLiteral("manual"));
    m_sort->addItem(QStringLiteral("نام: الف تا ی"), QStringLiteral("name"));
    m_sort->addItem(QStringLiteral("نام: ی تا الف"), QStringLiteral("nameDesc"));
    sortRow->addWidget(m_sort, 1);
    settingsColumn->addLayout(sortRow);
    column->addWidget(settings);

    auto *sectionRow = new QHBoxLayout;
    m_section = new QButtonGroup(this);
    sectionRow->addWidget(segment(QStringLiteral("تگ\u200cها"), m_section, 1, this), 1);
    sectionRow->addWidget(segment(QStringLiteral("دسته\u200cها"), m_section, 0, this), 1);
    column->addLayout(sectionRow);

    m_empty = new QLabel(QStringLiteral("هنوز موردی ثبت نشده است."), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#757575;padding:20px;"));
    column->addWidget(m_empty);

    m_model = new CategoryRowsModel(m_manager, this);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("categoryRows"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new RowDelegate(m_view));
    m_view->setDragDropMode(QAbstractItemView::InternalMove);
    m_view->setDefaultDropAction(Qt::MoveAction);
    m_view->setDragEnabled(true);
    m_view->setAcceptDrops(true);
    m_view->setDropIndicatorShown(true);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    m_view->installEventFilter(this);
    column->addWidget(m_view);

    m_hint = new QLabel(QStringLiteral("برای تغییر ترتیب، ردیف را نگه دارید و جابه‌جا کنید."), this);
    m_hint->setStyleSheet(QStringLiteral("color:#757575;font-size:12px;"));
    m_hint->setAlignment(Qt::AlignCenter);
    column->addWidget(m_hint);
    column->addSpacing(80); // the floating button never hides the last row
    column->addStretch();

    m_fab = nullptr;

    connect(m_display, &QButtonGroup::idClicked, this, [this](int id) {
        ErrorHandler::guardWrite(this, QStringLiteral("ذخیره انجام نشد"), [&] {
            AppProviders::ware().setDisplayMode(id == 1 ? QStringLiteral("image") : QStringLiteral("simple"), this->isRaw());
        });
        refresh();
    });
    connect(m_sort, &QComboBox::activated, this, [this](int i) {
        ErrorHandler::guardWrite(this, QStringLiteral("ذخیره انجام نشد"), [&] {
            AppProviders::ware().setSortMode(m_sort->itemData(i).toString(), this->isRaw());
        });
        refresh();
    });
    connect(m_section, &QButtonGroup::idClicked, this, [this](int id) { setShowTags(id == 1); });
    // A click may also activate the row: both open the one editor.
    auto openRow = [this](const QModelIndex &index) {
        if (m_editor && m_editor->isVisible())
            return;
        edit(m_model->at(index.row()));
    };
    connect(m_view, &QListView::activated, this, openRow);
    connect(m_view, &QListView::clicked, this, openRow);
    connect(m_model, &CategoryRowsModel::moveFailed, this, [this](const QString &error) {
        ErrorHandler::errorManger(this, error, {.showSnackbar = true, .title = QStringLiteral("ذخیره انجام نشد")});
    });
    connect(&AppProviders::ware(), &WareProvider::changed, this, [this] {
        m_model->reload();
        refresh();
    });
    refresh();
}

void CategoryManagementScreen::setShowTags(bool showTags)
{
    m_showTags = showTags;
    m_model->setShowTags(showTags);
    refresh();
}

void CategoryManagementScreen::refresh()
{
    WareProvider &p = AppProviders::ware();
    QString displayMode = QStringLiteral("simple");
    QString sortMode = QStringLiteral("manual");
    try {
        displayMode = p.getDisplayMode(isRaw());
        sortMode = p.getSortMode(isRaw());
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.title = QStringLiteral("CategoryManagementScreen load error")});
    }
    m_display->button(displayMode == QLatin1String("image") ? 1 : 0)->setChecked(true);
    const int sortAt = m_sort->findData(sortMode);
    m_sort->setCurrentIndex(sortAt < 0 ? 0 : sortAt);
    m_section->button(m_showTags ? 1 : 0)->setChecked(true);
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    m_view->setVisible(!empty);
    m_hint->setVisible(!empty);
    fitRows();
    const QString fabLabel = m_showTags ? QStringLiteral("تگ جدید") : QStringLiteral("دسته جدید");
    if (!m_fab || m_fab->options().label != fabLabel) {
        if (m_fab) {
            m_fab->hide();
            m_fab->deleteLater();
        }
        CustomFloatActionButtonOptions fab;
        fab.label = fabLabel;
        m_fab = new CustomFloatActionButton([this] { edit(std::nullopt); }, fab, this);
        m_fab->setObjectName(QStringLiteral("addCategoryButton"));
        m_fab->show();
    }
    resizeEvent(nullptr);
}

void CategoryManagementScreen::fitRows()
{
    // The list does not scroll: the whole screen does.
    m_view->setFixedHeight(std::max(1, m_model->rowCount()) * rowHeight + 6);
}

CategoryEditor *CategoryManagementScreen::edit(const std::optional<Category> &category)
{
    if (m_editor)
        m_editor->close();
    auto *editor = new CategoryEditor(m_manager, category, category ? category->isTag : m_showTags, this);
    m_editor = editor;
    editor->open();
    return editor;
}

void CategoryManagementScreen::resizeEvent(QResizeEvent *event)
{
    if (event)
        QWidget::resizeEvent(event);
    const QSize size = m_fab->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? 24 : width() - size.width() - 24;
    m_fab->setGeometry(x, height() - size.height() - 24, size.width(), size.height());
    m_fab->raise();
}

bool CategoryManagementScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Up and Ctrl+Down move the current row, as a drag would.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int row = m_view->currentIndex().row();
        if ((key->modifiers() & Qt::ControlModifier) && row >= 0
            && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            const bool up = key->key() == Qt::Key_Up;
            const int destination = up ? row - 1 : row + 2;
            if (m_model->moveRows(QModelIndex(), row, 1, QModelIndex(), destination))
                m_view->setCurrentIndex(m_model->index(up ? row - 1 : row + 1));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the editor

void CategoryEditor::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }
void CategoryEditor::setCompressor(Compressor c) { compressor() = std::move(c); }

CategoryEditor::CategoryEditor(CategoryManager &manager, std::optional<Category> category, bool isTag, QWidget *parent)
    : QDialog(parent), m_manager(manager), m_category(std::move(category)), m_isTag(m_category ? m_category->isTag : isTag)
{
    setObjectName(QStringLiteral("categoryEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    const QString kind = m_isTag ? QStringLiteral("تگ") : QStringLiteral("دسته");
    setWindowTitle(m_category ? QStringLiteral("ویرایش ") + kind : (m_isTag ? QStringLiteral("تگ جدید") : QStringLiteral("دسته جدید")));
    setMinimumWidth(320);
    resize(400, 360);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;"));
    column->addWidget(title);

    column->addWidget(new QLabel(QStringLiteral("نام"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("categoryName"));
    m_name->setMaxLength(CategoryManager::maxNameLength);
    TextLimit::attach(m_name);
    column->addWidget(m_name);
    auto *underName = new QHBoxLayout;
    m_nameError = new QLabel(this);
    m_nameError->setStyleSheet(QStringLiteral("color:#C62828;font-size:12px;"));
    underName->addWidget(m_nameError, 1);
    m_counter = new QLabel(this);
    m_counter->setStyleSheet(QStringLiteral("color:#757575;font-size:11px;"));
    underName->addWidget(m_counter);
    column->addLayout(underName);

    column->addWidget(new QLabel(QStringLiteral("توضیحات"), this));
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("categoryDescription"));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(QFontMetrics(font()).lineSpacing() * 2 + 16);
    column->addWidget(m_description);

    auto *pictureRow = new QHBoxLayout;
    m_avatar = new QLabel(this);
    m_avatar->setFixedSize(2 * avatarRadius, 2 * avatarRadius);
    pictureRow->addWidget(m_avatar);
    m_pick = new QPushButton(QStringLiteral("انتخاب تصویر"), this);
    m_pick->setFlat(true);
    connect(m_pick, &QPushButton::clicked, this, &CategoryEditor::pickImage);
    pictureRow->addWidget(m_pick);
    m_clearImage = new QToolButton(this);
    m_clearImage->setIcon(KitStyle::icon(QStringLiteral("delete"), QColor(0xC6, 0x28, 0x28), 20));
    m_clearImage->setToolTip(QStringLiteral("حذف تصویر"));
    connect(m_clearImage, &QToolButton::clicked, this, [this] {
        m_imagePath.reset();
        refreshImage();
    });
    pictureRow->addWidget(m_clearImage);
    pictureRow->addStretch();
    column->addLayout(pictureRow);
    column->addStretch();

    auto *actions = new QHBoxLayout;
    if (m_category) {
        m_remove = new QPushButton(QStringLiteral("حذف"), this);
        m_remove->setStyleSheet(QStringLiteral("color:#C62828;"));
        m_remove->setAutoDefault(false);
        connect(m_remove, &QPushButton::clicked, this, [this] { remove(); });
        actions->addWidget(m_remove);
    }
    actions->addStretch();
    m_cancel = new QPushButton(QStringLiteral("انصراف"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("ذخیره"), this);
    m_save->setObjectName(QStringLiteral("saveCategory"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &CategoryEditor::save);
    actions->addWidget(m_save);
    column->addLayout(actions);

    if (m_category) {
        m_name->setText(m_category->name);
        m_description->setPlainText(m_category->description);
        m_imagePath = m_category->imagePath;
    }
    auto countChars = [this] {
        m_counter->setText(QStringLiteral("%1/%2").arg(m_name->text().size()).arg(CategoryManager::maxNameLength));
        if (!m_name->text().trimmed().isEmpty())
            m_nameError->clear();
    };
    connect(m_name, &QLineEdit::textChanged, this, countChars);
    countChars();
    refreshImage();
    m_name->setFocus();
}

void CategoryEditor::refreshImage()
{
    m_avatar->setPixmap(avatarOf(m_name->text(), m_isTag, m_imagePath));
    m_clearImage->setVisible(m_imagePath.has_value() && !m_imagePath->isEmpty());
}

void CategoryEditor::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    if (m_remove)
        m_remove->setEnabled(!saving);
}

void CategoryEditor::save()
{
    if (m_saving)
        return;
    if (m_name->text().trimmed().isEmpty()) {
        m_nameError->setText(CategoryManager::message(CategoryManager::Outcome::NameMissing));
        m_name->setFocus();
        return;
    }
    setSaving(true);
    QString error;
    const auto outcome = m_manager.save(m_category, m_isTag, {m_name->text(), m_description->toPlainText(), m_imagePath}, &error);
    setSaving(false);
    switch (outcome) {
    case CategoryManager::Outcome::Done:
        accept();
        return;
    case CategoryManager::Outcome::Failed:
        ErrorHandler::errorManger(this, error, {.showSnackbar = true, .title = CategoryManager::message(outcome)});
        return;
    case CategoryManager::Outcome::PartlyDone:
        ErrorHandler::errorManger(this, error, {.showSnackbar = true, .title = m_manager.partlyDone().title,
                                                .reason = m_manager.partlyDone().text});
        return;
    default:
        UserMessages::showSnack(this, CategoryManager::message(outcome), SnackType::error);
        return;
    }
}

void CategoryEditor::remove(bool confirmed)
{
    if (!m_category || m_saving)
        return;
    if (!confirmed) {
        // What blocks the delete is said at once, instead of a question that cannot be kept.
        if (const QString blocker = m_manager.removeBlocker(*m_category); !blocker.isEmpty()) {
            UserMessages::showSnack(this, blocker, SnackType::error);
            return;
        }
        QPointer<CategoryEditor> self(this);
        auto alertRef = std::make_shared<QPointer<CustomAlert>>();
        // "بله" closes the question first: what comes of the deletion (a refusal, a
        // failure) is told over the editor, never under a question left open.
        auto *alert = new CustomAlert(m_manager.removeQuestion(*m_category), [self, alertRef] {
            if (*alertRef)
                (*alertRef)->closeWith(QVariant(true));
            if (self)
                self->remove(true);
        }, {}, nullptr, this);
        *alertRef = alert;
        alert->setObjectName(QStringLiteral("removeQuestion"));
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->open();
        return;
    }
    setSaving(true);
    QString error;
    const auto outcome = m_manager.remove(*m_category, &error);
    setSaving(false);
    if (outcome == CategoryManager::Outcome::Done) {
        accept();
    } else if (outcome == CategoryManager::Outcome::Failed) {
        ErrorHandler::errorManger(this, error, {.showSnackbar = true, .title = QStringLiteral("حذف انجام نشد")});
    } else if (outcome == CategoryManager::Outcome::PartlyDone) {
        ErrorHandler::errorManger(this, error, {.showSnackbar = true, .title = m_manager.partlyDone().title,
                                                .reason = m_manager.partlyDone().text});
    } else if (outcome == CategoryManager::Outcome::InUse) {
        UserMessages::showSnack(this, m_manager.inUseMessage(*m_category), SnackType::error);
    } else {
        UserMessages::showSnack(this, CategoryManager::message(outcome), SnackType::error);
    }
}

void CategoryEditor::pickImage()
{
    QPointer<CategoryEditor> self(this);
    auto afterCompression = [self](const std::optional<QString> &path) {
        if (self && path && !path->isEmpty()) {
            self->m_imagePath = *path;
            self->refreshImage();
        }
    };
    auto afterPick = [self, afterCompression](const std::optional<QString> &picked) {
        if (!self || !picked || picked->isEmpty())
            return;
        if (compressor()) {
            compressor()(self, *picked, afterCompression);
            return;
        }
        auto *dialog = new ImageCompressionDialog(*picked, {}, std::nullopt, self);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<ImageCompressionDialog> guard(dialog);
        connect(dialog, &ImageCompressionDialog::saved, self, [guard, afterCompression](const QString &path) {
            afterCompression(path);
            if (guard)
                guard->accept();
        });
        dialog->open();
    };
    if (filePicker()) {
        filePicker()(this, afterPick);
        return;
    }
    auto *dialog = new QFileDialog(this, QStringLiteral("انتخاب تصویر"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(utils::imageNameFilter());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [afterPick](const QString &file) { afterPick(file); });
    dialog->open();
}

void CategoryEditor::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_description->hasFocus()) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}
