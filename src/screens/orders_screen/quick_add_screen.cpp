#include "screens/orders_screen/quick_add_screen.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QGuiApplication>
#include <QVBoxLayout>

#include <utility>

#include "common/category/category_slider.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_app_bar.h"
#include "common/widgets/custom_search_bar.h"
#include "common/widgets/editor_page.h"
#include "common/widgets/kit_style.h"
#include "common/widgets/shown_name.h"
#include "constants/bidi_text.h"
#include "constants/global_task.h"
#include "constants/translators.h"
#include "constants/utils.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "screens/orders_screen/parts/order_parts.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "screens/orders_screen/widgets/item_tile_picture.h"
#include "services/yurn_boxes.h"

namespace {

constexpr int QuickCountRole = Qt::UserRole + 60;
constexpr int kChipHeight = 40;
// The rows of chips the grid keeps in sight however low the window: the chosen list
// above the bottom bar gives up its height first.
constexpr int kGridRowsKept = 3;

// A menu item's chip: its photo (26 × 26, while photos are shown and the file is there),
// the name, and the count badge once chosen. A chosen chip is filled teal with a bold name.
class QuickTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        QFont bold(o.font);
        bold.setBold(true);
        const QFontMetrics fm(bold);
        const bool photo = !i.data(Qt::DecorationRole).value<QPixmap>().isNull();
        const int name = qMin(fm.horizontalAdvance(i.data(Qt::DisplayRole).toString()), 220);
        return {name + 24 + (photo ? 32 : 0) + 40, kChipHeight}; // room for the count badge
    }
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const double count = i.data(QuickCountRole).toDouble();
        const bool chosen = count > 0;
        const QRectF r = QRectF(o.rect).adjusted(1, 2, -1, -2);
        QPainterPath path;
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p->fillPath(path, chosen ? KitStyle::teal() : QColor(0x00, 0x96, 0x88, 0x22));
        const bool focus = o.state & QStyle::State_HasFocus;
        if (focus) {
            p->setPen(QPen(KitStyle::accent(), 2));
            p->drawPath(path);
        }
        // Right to left: photo at the right end, badge at the left end.
        QRectF text = r.adjusted(12, 0, -12, 0);
        const QPixmap photo = i.data(Qt::DecorationRole).value<QPixmap>();
        if (!photo.isNull()) {
            const QRectF img(text.right() - 26, r.center().y() - 13, 26, 26);
            QPainterPath clip;
            clip.addRoundedRect(img, 6, 6);
            p->setClipPath(clip);
            p->drawPixmap(img.toRect(), photo);
            p->setClipping(false);
            text.setRight(img.left() - 6);
        }
        if (chosen) {
            const QString badgeText = OrderTools::count(count);
            const QRectF badge(text.left(), r.center().y() - 10, qMax(22, o.fontMetrics.horizontalAdvance(badgeText) + 10), 20);
            QPainterPath bp;
            bp.addRoundedRect(badge, 10, 10);
            p->fillPath(bp, Qt::white);
            p->setPen(KitStyle::teal());
            p->drawText(badge, Qt::AlignCenter, badgeText);
            text.setLeft(badge.right() + 6);
        }
        QFont f(o.font);
        f.setBold(chosen);
        p->setPen(chosen ? QColor(Qt::white) : QColor(0x21, 0x21, 0x21));
        // The name as typed, on one line: its own direction, cut after whole letters.
        const QStringList lines = ShownName::lines(i.data(Qt::DisplayRole).toString(), f, text.width(), 1);
        ShownName::paint(*p, text, Qt::AlignRight | Qt::AlignVCenter, f, lines);
        p->restore();
    }
};

} // namespace

class QuickGridModel : public QAbstractListModel {
public:
    QuickGridModel(QuickAddState *selection, QObject *parent) : QAbstractListModel(parent), m_selection(selection) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(items.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(items.size()))
            return {};
        const Item &item = *items[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            return item.itemName;
        case Qt::AccessibleTextRole: {
            const double count = m_selection->countOf(item.itemId);
            return count > 0 ? item.itemName + QStringLiteral(" ") + OrderTools::count(count) : item.itemName;
        }
        case QuickCountRole:
            return m_selection->countOf(item.itemId);
        case Qt::DecorationRole:
            if (!showImages)
                return QPixmap();
            return ItemTilePicture::forItem(item.imagePath, QSize(26, 26), qApp->devicePixelRatio());
        case Qt::ToolTipRole:
            return OrderTools::money(item.sale);
        }
        return {};
    }
    void reset(std::vector<std::shared_ptr<Item>> list)
    {
        beginResetModel();
        items = std::move(list);
        endResetModel();
    }
    void refresh()
    {
        if (!items.empty())
            emit dataChanged(index(0), index(int(items.size()) - 1));
    }
    std::vector<std::shared_ptr<Item>> items;
    bool showImages = true;

private:
    QuickAddState *m_selection;
};

class QuickSelectionModel : public QAbstractListModel {
public:
    QuickSelectionModel(QuickAddState *selection, QObject *parent) : QAbstractListModel(parent), m_selection(selection) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_selection->entries().size());
    }
    // Newest first.
    int entryIndex(int row) const { return int(m_selection->entries().size()) - 1 - row; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int at = entryIndex(index.row());
        if (!index.isValid() || at < 0)
            return {};
        const Item &e = m_selection->entries()[at];
        switch (role) {
        case Qt::DisplayRole:
            return e.itemName;
        case CardRoles::Title:
            // The name as typed, its own direction kept apart from the Persian card around it.
            return BidiText::persianLine(BidiText::isolate(e.itemName));
        case CardRoles::Subtitle:
            return OrderTools::amount(OrderTools::lineFigures(e).amount);
        case CardRoles::Trailing:
            return OrderTools::count(e.quantity);
        case CardRoles::Actions:
            return QStringList{QStringLiteral("add"), QStringLiteral("down")};
        case CardRoles::ActionColors:
            return QVariantList{KitStyle::teal(), QColor(0xE5, 0x39, 0x35)};
        }
        return {};
    }
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QuickAddState *m_selection;
};

QuickAddScreen::QuickAddScreen(QWidget *parent) : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_cart = new QLabel(this);
    m_cart->setStyleSheet(QStringLiteral("color:white;font-weight:bold;padding:0 8px"));
    // The way back goes through the question about the chosen items.
    auto *back = makeBackArrow(this, [this] {
        RouteNavigator *nav = RouteNavigator::instance();
        if (nav && nav->currentPage() && nav->currentPage() == RoutePage::pageOf(this))
            nav->maybePop();
    });
    root->addWidget(new CustomAppBar(QStringLiteral("منوی افزودن سریع"), {m_cart}, {back}, 100, this));

    auto *column = new QWidget(this);
    column->setMaximumWidth(600);
    auto *col = new QVBoxLayout(column);
    // The menu list's category bar ("همه", then the items' tags and groups).
    m_slider = new CategorySlider(false, column);
    m_slider->setSelected(m_categoryName, m_categoryIsTag);
    col->addWidget(m_slider);
    auto *filters = new QHBoxLayout;
    CustomSearchBar::Options so;
    so.hint = QStringLiteral("جست و جو آیتم");
    so.sortList = ItemSelectionPart::sortKeys();
    for (const QString &key : so.sortList)
        so.translatedSortList << translators::sortTranslate(this, key);
    so.selectedSort = m_sortKey;
    so.onChange = [this](const QString &) { reload(); };
    so.onSort = [this](const QString &key) {
        m_sortKey = key;
        reload();
    };
    m_search = new CustomSearchBar(so, column);
    m_images = new QToolButton(column);
    m_images->setIcon(QIcon(ItemTilePicture::toggleIcon(true, 18)));
    m_images->setToolTip(QStringLiteral("نمایش / عدم نمایش تصویر"));
    m_images->setCheckable(true);
    m_images->setChecked(true);
    filters->addWidget(m_search, 1);
    filters->addWidget(m_images);
    col->addLayout(filters);

    m_gridModel = new QuickGridModel(&m_selection, this);
    m_grid = new QListView(column);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setSpacing(8);
    m_grid->setModel(m_gridModel);
    m_grid->setItemDelegate(new QuickTileDelegate(m_grid));
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->viewport()->installEventFilter(this);
    m_grid->setMinimumHeight(m_grid->spacing() + kGridRowsKept * (kChipHeight + m_grid->spacing()) + 2 * m_grid->frameWidth());
    m_empty = new QLabel(QStringLiteral("آیتمی یافت نشد"), column);
    m_empty->setAlignment(Qt::AlignCenter);
    col->addWidget(m_grid, 1);
    col->addWidget(m_empty, 1);

    m_selectionPanel = new QWidget(column);
    auto *sel = new QVBoxLayout(m_selectionPanel);
    sel->setContentsMargins(0, 0, 0, 0);
    auto *selHead = new QHBoxLayout;
    auto *selTitle = new QLabel(QStringLiteral("لیست انتخاب شده"), m_selectionPanel);
    selTitle->setStyleSheet(QStringLiteral("font-weight:bold"));
    auto *clear = new QPushButton(QStringLiteral("پاک کردن همه"), m_selectionPanel);
    clear->setFlat(true);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_selection.clear();
        refresh();
    });
    selHead->addWidget(selTitle, 1);
    selHead->addWidget(clear);
    sel->addLayout(selHead);
    m_selectionModel = new QuickSelectionModel(&m_selection, this);
    auto *delegate = new CardRowDelegate(this);
    m_selectionView = new QListView(m_selectionPanel);
    m_selectionView->setModel(m_selectionModel);
    m_selectionView->setItemDelegate(delegate);
    m_selectionView->setMaximumHeight(180);
    // Low windows take height from this list before the grid; one card stays in sight.
    m_selectionView->setMinimumHeight(64);
    m_selectionView->setFrameShape(QFrame::NoFrame);
    sel->addWidget(m_selectionView);
    col->addWidget(m_selectionPanel);
    connect(delegate, &CardRowDelegate::actionClicked, this, [this](int row, int action) {
        const int at = m_selectionModel->entryIndex(row);
        if (at < 0 || at >= m_selection.entries().size())
            return;
        const Item e = m_selection.entries()[at];
        m_selection.setQuantity(e.itemId, e.quantity + (action == 0 ? 1 : -1));
        refresh();
    });
    root->addWidget(column, 1, Qt::AlignHCenter);

    m_bottom = new QWidget(this);
    m_bottom->setStyleSheet(QStringLiteral("background:#FFF3E0"));
    auto *bottom = new QHBoxLayout(m_bottom);
    auto *texts = new QVBoxLayout;
    m_count = new QLabel(m_bottom);
    m_sum = new QLabel(m_bottom);
    m_sumNote = new QLabel(m_bottom);
    m_sumNote->setObjectName(QStringLiteral("quickSumNote"));
    m_sumNote->setStyleSheet(QStringLiteral("color:#757575"));
    texts->addWidget(m_count);
    texts->addWidget(m_sum);
    texts->addWidget(m_sumNote);
    auto *add = new QPushButton(QStringLiteral("افزودن به فاکتور"), m_bottom);
    add->setStyleSheet(QStringLiteral("QPushButton{background:#ED921B;color:white;border-radius:8px;padding:8px 16px}"));
    connect(add, &QPushButton::clicked, this, &QuickAddScreen::finish);
    bottom->addLayout(texts, 1);
    bottom->addWidget(add);
    root->addWidget(m_bottom);

    connect(m_slider, &CategorySlider::selected, this, [this](const QString &name, bool isTag) {
        m_categoryName = name;
        m_categoryIsTag = isTag;
        m_slider->setSelected(name, isTag);
        reload();
    });
    connect(m_images, &QToolButton::toggled, this, [this](bool on) {
        m_gridModel->showImages = on;
        m_images->setIcon(QIcon(ItemTilePicture::toggleIcon(on, 18)));
        reload();
    });
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(600);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        subtractItemAt(m_pressedRow);
    });
    connect(m_grid, &QListView::activated, this, [this](const QModelIndex &i) { addItemAt(i.row()); });
    // The invert box of any sort menu turns this menu around too.
    connect(&AppProviders::value(), &ValueProvider::changed, this, &QuickAddScreen::reload);
    reload();
}

void QuickAddScreen::reload()
{
    m_gridModel->reset(ItemSelectionPart::searchItems(m_search->text(), m_categoryName, m_sortKey, m_categoryIsTag));
    m_empty->setVisible(m_gridModel->items.empty());
    m_grid->setVisible(!m_gridModel->items.empty());
    refresh();
}

void QuickAddScreen::refresh()
{
    m_gridModel->refresh();
    m_selectionModel->reload();
    const bool any = !m_selection.isEmpty();
    m_selectionPanel->setVisible(any);
    m_bottom->setVisible(any);
    m_cart->setVisible(any);
    m_cart->setText(OrderTools::count(m_selection.totalCount()));
    m_count->setText(OrderTools::count(m_selection.totalCount()) + QStringLiteral(" آیتم انتخاب شده"));
    // What the entries come to, and what takes their cards' amounts there.
    const OrderTools::Figures f = m_selection.figures();
    m_sum->setText(OrderTools::money(f.owed));
    QStringList parts;
    if (f.discount != 0)
        parts << QStringLiteral("تخفیف: ") + OrderTools::amount(f.discount);
    if (f.tax != 0)
        parts << QStringLiteral("مالیات: ") + OrderTools::amount(f.tax);
    if (f.rounding != 0)
        parts << QStringLiteral("گرد کردن: ") + OrderTools::amount(f.rounding);
    m_sumNote->setText(parts.join(QStringLiteral("   ")));
    m_sumNote->setVisible(!parts.isEmpty());
}

void QuickAddScreen::addItemAt(int row)
{
    if (row >= 0 && row < int(m_gridModel->items.size())) {
        m_selection.add(*m_gridModel->items[row]);
        refresh();
    }
}

void QuickAddScreen::subtractItemAt(int row)
{
    if (row >= 0 && row < int(m_gridModel->items.size())) {
        m_selection.subtract(m_gridModel->items[row]->itemId);
        refresh();
    }
}

QLineEdit *QuickAddScreen::searchField() const { return m_search->lineEdit(); }

bool QuickAddScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex i = m_grid->indexAt(me->position().toPoint());
        if (!i.isValid())
            return false;
        if (me->button() == Qt::RightButton) {
            subtractItemAt(i.row());
            return true;
        }
        if (me->button() == Qt::LeftButton) {
            // Held long it takes one away; let go sooner it adds one.
            m_pressedRow = i.row();
            m_longPressed = false;
            m_longPress->start();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton || m_pressedRow < 0)
            return false;
        const bool wasLong = m_longPressed || !m_longPress->isActive();
        m_longPress->stop();
        const int row = m_pressedRow;
        m_pressedRow = -1;
        if (!wasLong)
            addItemAt(row);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QuickAddScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (RoutePage *page = RoutePage::pageOf(this)) {
        page->setWillPop([this] { return willPop(); });
        page->setCloseQuestion([this](std::function<void(bool)> answered) { return askToLeave(std::move(answered)); });
    }
}

void QuickAddScreen::finish() { closeWith(m_selection.result()); }

bool QuickAddScreen::willPop() { return askToLeave({}); }

bool QuickAddScreen::askToLeave(std::function<void(bool left)> answered)
{
    if (m_closing || m_selection.isEmpty())
        return true;
    // The one question, whoever asked for it; the last asker hears its answer.
    m_leaveAnswer = std::move(answered);
    if (m_leaveQuestion)
        return false;
    if (RouteNavigator *nav = RouteNavigator::instance())
        nav->popAbove(RoutePage::pageOf(this));
    auto ref = std::make_shared<QPointer<CustomAlert>>();
    QPointer<QuickAddScreen> self(this);
    auto *alert = new CustomAlert(
        QStringLiteral("آیتم‌های انتخاب شده به فاکتور افزوده شوند؟"),
        [self, ref] {
            if (*ref)
                (*ref)->closeWith(QVariant(true));
            if (self)
                self->finish();
        },
        [self, ref] {
            if (*ref)
                (*ref)->closeWith(QVariant(false));
            if (self)
                self->closeWith(std::nullopt);
        },
        nullptr, window());
    *ref = alert;
    m_leaveQuestion = alert;
    connect(alert, &CustomAlert::answered, alert, &QObject::deleteLater);
    connect(alert, &CustomAlert::answered, this, [self](const QVariant &answer) {
        // Closed with no answer (its close mark, Escape): the screen stays with its picks.
        if (self && !answer.isValid())
            self->tellLeaveAnswer(false);
    });
    alert->open();
    return false;
}

void QuickAddScreen::tellLeaveAnswer(bool left)
{
    if (auto answer = std::exchange(m_leaveAnswer, {}))
        answer(left);
}

void QuickAddScreen::closeWith(const std::optional<QList<Item>> &lines)
{
    m_closing = true;
    if (lines)
        emit finished(*lines);
    else
        emit left();
    Navigator *nav = GlobalTask::navigator();
    if (nav && RoutePage::pageOf(this))
        nav->pop(lines ? QVariant::fromValue(*lines) : QVariant());
    // Whoever waits on the leave question hears the screen is gone, its picks handed on
    // or let go.
    tellLeaveAnswer(true);
}
