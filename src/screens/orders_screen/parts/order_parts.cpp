#include "screens/orders_screen/parts/order_parts.h"

#include "common/category/category_slider.h"
#include "screens/items_screen/services/item_tools.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "common/time/jalali_tools.h"
#include "common/widgets/custom_search_bar.h"
#include "screens/home_screen/services/box_watcher.h"
#include "constants/translators.h"
#include "common/widgets/kit_style.h"
#include "common/widgets/shown_name.h"
#include "constants/utils.h"
#include "models/payment.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "screens/orders_screen/widgets/item_tile_picture.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "services/yurn_boxes.h"
#include <QFile>
#include <QPainterPath>
#include "constants/bidi_text.h"

namespace {

QString persian(const QString &t) { return utils::toPersianDigits(t); }

QFrame *island(QFrame *frame)
{
    frame->setObjectName(QStringLiteral("island"));
    frame->setStyleSheet(QStringLiteral("QFrame#island{background:white;border:1px solid #E0E0E0;border-radius:12px}"));
    return frame;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    l->setFont(f);
    return l;
}

QListView *listView(QWidget *parent, QAbstractItemModel *model, CardRowDelegate *delegate)
{
    auto *v = new QListView(parent);
    v->setModel(model);
    v->setItemDelegate(delegate);
    v->setFrameShape(QFrame::NoFrame);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setMouseTracking(true);
    return v;
}

} // namespace

// ---------------------------------------------------------------- lines

OrderLinesModel::OrderLinesModel(OrderEditorState *state, QObject *parent) : QAbstractListModel(parent), m_state(state) {}

int OrderLinesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_state->lines().size()); }

int OrderLinesModel::lineIndex(int row) const { return int(m_state->lines().size()) - 1 - row; }

void OrderLinesModel::reload()
{
    beginResetModel();
    endResetModel();
}

QVariant OrderLinesModel::data(const QModelIndex &index, int role) const
{
    const int at = lineIndex(index.row());
    if (!index.isValid() || at < 0 || at >= m_state->lines().size())
        return {};
    const Item &l = m_state->lines()[at];
    // The line's figures: its unit price times its count is its amount, as the summary and
    // the papers add them.
    const OrderTools::LineFigures f = OrderTools::lineFigures(l);
    switch (role) {
    case Qt::DisplayRole:
        return l.itemName;
    case CardRoles::Title:
        // The name as typed, its own direction kept apart from the Persian card around it.
        return BidiText::persianLine(BidiText::isolate(l.itemName));
    case CardRoles::Subtitle:
        return OrderTools::count(l.quantity) + QLatin1Char(' ') + l.unit + QStringLiteral(" × ") + OrderTools::money(f.unitPrice);
    case CardRoles::Detail: {
        QStringList parts;
        // What the discount takes off and the tax adds to the line's figure.
        if (l.discount.value_or(0) > 0)
            parts << QStringLiteral("تخفیف ") + OrderTools::amount(f.discount);
        if (l.tax.value_or(0) > 0)
            parts << QStringLiteral("مالیات ") + OrderTools::amount(f.tax);
        return parts.join(QStringLiteral("  "));
    }
    case CardRoles::Trailing:
        return OrderTools::money(f.amount);
    case CardRoles::Badge:
        return persian(QString::number(at + 1));
    case CardRoles::Actions:
        return QStringList{QStringLiteral("delete")};
    case CardRoles::ActionColors:
        return QVariantList{QColor(0xE5, 0x39, 0x35)};
    case Qt::AccessibleTextRole:
        return l.itemName;
    }
    return {};
}

ShoppingList::ShoppingList(OrderEditorState *state, QWidget *parent) : QFrame(parent), m_state(state)
{
    island(this);
    auto *col = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(KitStyle::icon(QStringLiteral("add"), KitStyle::accent(), 22).pixmap(22, 22));
    auto *titles = new QVBoxLayout;
    titles->addWidget(heading(QStringLiteral("آیتم‌های فاکتور"), this));
    m_summary = new QLabel(this);
    titles->addWidget(m_summary);
    m_arrow = new QToolButton(this);
    m_arrow->setToolTip(QStringLiteral("جمع کردن"));
    connect(m_arrow, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    head->addWidget(icon);
    head->addLayout(titles, 1);
    head->addWidget(m_arrow);
    col->addLayout(head);

    m_model = new OrderLinesModel(state, this);
    auto *delegate = new CardRowDelegate(this);
    m_view = listView(this, m_model, delegate);
    m_view->setMinimumHeight(200);
    m_empty = new QLabel(QStringLiteral("هنوز آیتمی به فاکتور اضافه نشده است"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#9E9E9E;padding:30px"));
    col->addWidget(m_view);
    col->addWidget(m_empty);

    connect(delegate, &CardRowDelegate::actionClicked, this, [this](int row, int) {
        m_lineRemoved = true;
        m_state->removeLine(m_model->lineIndex(row));
    });
    // A row opens its line. The click whose release took a line away with the trash still
    // reaches the list after the line went: its row is gone (or another line stands there
    // now), so it opens nothing.
    auto openLine = [this](const QModelIndex &i) {
        if (std::exchange(m_lineRemoved, false) || !i.isValid())
            return;
        const int at = m_model->lineIndex(i.row());
        if (at >= 0 && at < m_state->lines().size())
            emit editLine(at);
    };
    connect(m_view, &QListView::activated, this, openLine);
    connect(m_view, &QListView::clicked, this, openLine);
    m_view->viewport()->installEventFilter(this);
    connect(state, &OrderEditorState::changed, this, &ShoppingList::refresh);
    refresh();
}

QString ShoppingList::summaryText() const { return m_summary->text(); }

bool ShoppingList::eventFilter(QObject *watched, QEvent *event)
{
    // Each press starts afresh: only the release that ran the trash is left out.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress)
        m_lineRemoved = false;
    return QFrame::eventFilter(watched, event);
}

void ShoppingList::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    refresh();
}

void ShoppingList::refresh()
{
    m_model->reload();
    // The lines' amounts as their cards show them, added.
    const double total = OrderTools::figures(*m_state).sum;
    m_summary->setText(utils::showCount(m_state->lines().size()) + QStringLiteral(" مورد") + utils::listSeparator() +
                       OrderTools::money(total));
    const bool empty = m_state->lines().isEmpty();
    m_view->setVisible(!m_collapsed && !empty);
    m_empty->setVisible(!m_collapsed && empty);
    m_arrow->setIcon(KitStyle::icon(m_collapsed ? QStringLiteral("down") : QStringLiteral("up"), QColor(0x61, 0x61, 0x61), 18));
    m_arrow->setToolTip(m_collapsed ? QStringLiteral("نمایش") : QStringLiteral("جمع کردن"));
}

// ---------------------------------------------------------------- payments

OrderPaymentsModel::OrderPaymentsModel(OrderEditorState *state, QObject *parent) : QAbstractListModel(parent), m_state(state) {}

int OrderPaymentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_state->payments().size());
}

void OrderPaymentsModel::reload()
{
    beginResetModel();
    endResetModel();
}

QVariant OrderPaymentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_state->payments().size())
        return {};
    const Payment &p = m_state->payments()[index.row()];
    const QString label = PayMethod::eToP(p.method.value_or(QString()));
    switch (role) {
    case Qt::DisplayRole:
    case CardRoles::Title:
        return label.isEmpty() ? QStringLiteral("پرداخت") : label;
    case CardRoles::Subtitle: {
        const QDate d = DateTimes::toQDateTime(p.deliveryDate).date();
        QString text = JalaliTools::formatDigits(d);
        if (p.description && !p.description->isEmpty())
            text += utils::listSeparator() + BidiText::isolate(*p.description);
        return text;
    }
    case CardRoles::Trailing:
        return OrderTools::money(p.amount);
    case CardRoles::Actions:
        return QStringList{QStringLiteral("delete"), QStringLiteral("edit")};
    case CardRoles::ActionColors:
        return QVariantList{QColor(0xE5, 0x39, 0x35), QColor(0x19, 0x76, 0xD2)};
    }
    return {};
}

PaymentList::PaymentList(OrderEditorState *state, QWidget *parent) : QFrame(parent), m_state(state)
{
    island(this);
    auto *col = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(KitStyle::icon(QStringLiteral("check_circle"), KitStyle::teal(), 22).pixmap(22, 22));
    auto *titles = new QVBoxLayout;
    m_title = heading(QString(), this);
    titles->addWidget(m_title);
    auto *hint = new QLabel(QStringLiteral("نقدی، کارتخوان، کارت به کارت و تخفیف"), this);
    hint->setStyleSheet(QStringLiteral("color:#757575"));
    titles->addWidget(hint);
    m_total = new QLabel(this);
    auto *toggle = new QToolButton(this);
    toggle->setIcon(KitStyle::icon(QStringLiteral("up"), QColor(0x61, 0x61, 0x61), 18));
    toggle->setToolTip(QStringLiteral("جمع کردن"));
    connect(toggle, &QToolButton::clicked, this, [this, toggle] {
        m_collapsed = !m_collapsed;
        toggle->setToolTip(m_collapsed ? QStringLiteral("نمایش") : QStringLiteral("جمع کردن"));
        toggle->setIcon(KitStyle::icon(m_collapsed ? QStringLiteral("down") : QStringLiteral("up"), QColor(0x61, 0x61, 0x61), 18));
        refresh();
    });
    head->addWidget(icon);
    head->addLayout(titles, 1);
    head->addWidget(m_total);
    head->addWidget(toggle);
    col->addLayout(head);
    m_model = new OrderPaymentsModel(state, this);
    auto *delegate = new CardRowDelegate(this);
    m_view = listView(this, m_model, delegate);
    m_view->setMinimumHeight(140);
    m_empty = new QLabel(QStringLiteral("پرداختی ثبت نشده است"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#9E9E9E;padding:20px"));
    col->addWidget(m_view);
    col->addWidget(m_empty);
    connect(delegate, &CardRowDelegate::actionClicked, this, [this](int row, int action) {
        if (action == 0)
            m_state->removePayment(row);
        else
            emit editPayment(row);
    });
    connect(m_view, &QListView::activated, this, [this](const QModelIndex &i) { emit editPayment(i.row()); });
    connect(state, &OrderEditorState::changed, this, &PaymentList::refresh);
    refresh();
}

void PaymentList::refresh()
{
    m_model->reload();
    m_title->setText(QStringLiteral("پرداختی‌های فاکتور (") + utils::showCount(m_state->payments().size()) +
                     QStringLiteral(")"));
    m_total->setText(OrderTools::money(m_state->paymentSum()));
    const bool empty = m_state->payments().isEmpty();
    m_view->setVisible(!m_collapsed && !empty);
    m_empty->setVisible(!m_collapsed && empty);
}

// ---------------------------------------------------------------- item grid

namespace {

constexpr int CountRole = Qt::UserRole + 40;
constexpr int ImageRole = Qt::UserRole + 41;

} // namespace

QSize ItemTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return {156, showImages ? 65 : 56}; }

QString ItemTileDelegate::shownName(int row) const { return m_shownNames.value(row); }

void ItemTileDelegate::paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const double count = i.data(CountRole).toDouble();
    const QRectF r = QRectF(o.rect).adjusted(4, 4, -4, -4);
    QPainterPath path;
    path.addRoundedRect(r, 10, 10);
    p->fillPath(path, count > 0 ? QColor(0xFF, 0xF3, 0xE0) : QColor(Qt::white));
    const bool focus = o.state & QStyle::State_HasFocus;
    p->setPen(QPen(count > 0 || focus ? KitStyle::accent() : QColor(0xE0, 0xE0, 0xE0), count > 0 ? 2 : 1));
    p->drawPath(path);
    QRectF text = r.adjusted(8, 4, -8, -4);
    const QPixmap image = i.data(ImageRole).value<QPixmap>();
    if (showImages && !image.isNull()) {
        const QRectF img(text.right() - 34, text.center().y() - 17, 34, 34);
        p->drawPixmap(img.toRect(), image);
        text.setRight(img.left() - 6);
    }
    if (count > 0) {
        const QRectF badge(text.left(), text.top() + 2, 26, 20);
        QPainterPath bp;
        bp.addRoundedRect(badge, 8, 8);
        p->fillPath(bp, KitStyle::accent());
        p->setPen(Qt::white);
        p->drawText(badge, Qt::AlignCenter, OrderTools::count(count));
        p->drawPixmap(QRectF(text.left() + 5, badge.bottom() + 4, 16, 16).toRect(),
                      KitStyle::icon(QStringLiteral("edit"), QColor(0x19, 0x76, 0xD2), 16).pixmap(16, 16));
        text.setLeft(badge.right() + 6);
    }
    p->setPen(QColor(0x21, 0x21, 0x21));
    const QStringList lines = ShownName::lines(i.data(Qt::DisplayRole).toString(), o.font, text.width(), 2);
    ShownName::paint(*p, text, Qt::AlignRight | Qt::AlignVCenter, o.font, lines);
    m_shownNames.insert(i.row(), lines.join(QLatin1Char('\n')));
    p->restore();
}

ItemGridModel::ItemGridModel(OrderEditorState *state, QObject *parent) : QAbstractListModel(parent), m_state(state) {}

int ItemGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant ItemGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_items.size()))
        return {};
    const Item &item = *m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.itemName;
    case CountRole:
        return m_state->countOf(item.itemId);
    case ImageRole: {
        if (!showImages)
            return QPixmap();
        // Read at the tile's size once and cached; a file gone from the folder gives none.
        return ItemTilePicture::forItem(item.imagePath, QSize(34, 34), qApp->devicePixelRatio());
    }
    case Qt::ToolTipRole:
        return OrderTools::money(item.activePrice());
    }
    return {};
}

void ItemGridModel::setItems(std::vector<std::shared_ptr<Item>> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

std::shared_ptr<Item> ItemGridModel::itemAt(int row) const
{
    return row >= 0 && row < int(m_items.size()) ? m_items[row] : nullptr;
}

void ItemGridModel::refreshCounts()
{
    if (!m_items.empty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {CountRole});
}

std::vector<std::shared_ptr<Item>> ItemSelectionPart::searchItems(const QString &query, const QString &category,
                                                                  const QString &sortKey, bool isTag)
{
    if (!YurnBoxes::isOpen(YurnBoxes::itemDb))
        return {};
    // The menu list's own rules: Persian collation, search folded on both sides.
    const QString key = sortKey.isEmpty() || sortKey == QLatin1String("createdDefault") ? QStringLiteral("createdDate") : sortKey;
    auto items = ItemTools::filterList(YurnBoxes::getItem().values(), query, key, category, isTag);
    if (AppProviders::value().invertSort())
        std::reverse(items.begin(), items.end());
    return items;
}

ItemSelectionPart::ItemSelectionPart(OrderEditorState *state, QWidget *parent) : QFrame(parent), m_state(state)
{
    island(this);
    setMaximumWidth(800);
    auto *col = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(KitStyle::icon(QStringLiteral("sort"), KitStyle::accent(), 22).pixmap(22, 22));
    auto *titles = new QVBoxLayout;
    titles->addWidget(heading(QStringLiteral("انتخاب سریع آیتم‌های منو"), this));
    auto *hint = new QLabel(QStringLiteral("برای افزودن کلیک کنید (فشار طولانی برای کاهش)"), this);
    hint->setStyleSheet(QStringLiteral("color:#757575"));
    titles->addWidget(hint);
    auto *images = new QToolButton(this);
    images->setIcon(QIcon(ItemTilePicture::toggleIcon(true, 18)));
    images->setToolTip(QStringLiteral("نمایش / عدم نمایش تصویر"));
    head->addWidget(icon);
    head->addLayout(titles, 1);
    head->addWidget(images);
    col->addLayout(head);

    auto *filters = new QHBoxLayout;
    // The menu list's category bar: "همه", then the tags and groups of the menu items.
    m_slider = new CategorySlider(false, this);
    m_slider->setSelected(m_categoryName, m_categoryIsTag);
    col->addWidget(m_slider);
    // The menu list's search bar: every sort key, the invert box and the custom order's editor.
    CustomSearchBar::Options so;
    so.hint = QStringLiteral("جستوجوی آیتم منو...");
    so.sortList = sortKeys();
    for (const QString &key : so.sortList)
        so.translatedSortList << translators::sortTranslate(this, key);
    so.selectedSort = QStringLiteral("modifiedDate");
    so.onChange = [this](const QString &) { reload(); };
    so.onSort = [this](const QString &key) {
        m_sortKey = key;
        reload();
    };
    m_search = new CustomSearchBar(so, this);
    filters->addWidget(m_search, 1);
    col->addLayout(filters);

    m_model = new ItemGridModel(state, this);
    auto *delegate = new ItemTileDelegate(this);
    m_view = new QListView(this);
    m_view->setViewMode(QListView::IconMode);
    m_view->setFlow(QListView::LeftToRight);
    m_view->setWrapping(true);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setUniformItemSizes(true);
    m_view->setSpacing(2);
    m_view->setMovement(QListView::Static);
    m_view->setModel(m_model);
    m_view->setItemDelegate(delegate);
    m_view->setFixedHeight(220);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    // A press held this long on a tile takes one of its item away.
    m_pressTimer = new QTimer(this);
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(600);
    connect(m_pressTimer, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        if (m_pressedItem)
            m_state->decreaseItem(*m_pressedItem);
    });
    m_empty = new QLabel(QStringLiteral("آیتمی یافت نشد"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#9E9E9E"));
    col->addWidget(m_view);
    col->addWidget(m_empty);

    connect(images, &QToolButton::clicked, this, [this, delegate, images] {
        delegate->showImages = !delegate->showImages;
        images->setIcon(QIcon(ItemTilePicture::toggleIcon(delegate->showImages, 18)));
        m_model->showImages = delegate->showImages;
        reload();
    });
    connect(m_slider, &CategorySlider::selected, this, [this](const QString &name, bool isTag) {
        m_categoryName = name;
        m_categoryIsTag = isTag;
        m_slider->setSelected(name, isTag);
        reload();
    });
    connect(m_view, &QListView::activated, this, [this](const QModelIndex &i) {
        if (auto item = m_model->itemAt(i.row()))
            m_state->tapItem(*item);
    });
    connect(state, &OrderEditorState::changed, m_model, &ItemGridModel::refreshCounts);
    // The menu as it is now: items added, renamed or removed elsewhere show at once.
    auto *watcher = new BoxWatcher(this);
    if (YurnBoxes::isOpen(YurnBoxes::itemDb))
        watcher->watch(YurnBoxes::getItem());
    connect(watcher, &BoxWatcher::changed, this, &ItemSelectionPart::reload);
    connect(&AppProviders::value(), &ValueProvider::changed, this, &ItemSelectionPart::reload);
    reload();
}

QLineEdit *ItemSelectionPart::searchField() const { return m_search->lineEdit(); }

QStringList ItemSelectionPart::sortKeys()
{
    return {QStringLiteral("modifiedDate"), QStringLiteral("createdDate"), QStringLiteral("name"),
            QStringLiteral("quantity"),     QStringLiteral("custom"),      QStringLiteral("price")};
}

void ItemSelectionPart::reload()
{
    m_model->setItems(searchItems(m_search->text(), m_categoryName, m_sortKey, m_categoryIsTag));
    m_empty->setVisible(m_model->rowCount() == 0);
    m_view->setVisible(m_model->rowCount() > 0);
}

bool ItemSelectionPart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const bool dbl = event->type() == QEvent::MouseButtonDblClick;
            auto *me = static_cast<QMouseEvent *>(event);
            const QModelIndex i = m_view->indexAt(me->position().toPoint());
            auto item = m_model->itemAt(i.row());
            if (!item)
                return false;
            if (me->button() == Qt::RightButton) {
                m_state->decreaseItem(*item);
                return true;
            }
            if (me->button() == Qt::LeftButton) {
                // The edit mark of a counted tile opens the line; a long press decreases.
                const QRect tile = m_view->visualRect(i);
                if (m_state->countOf(item->itemId) > 0 && me->position().x() < tile.left() + 34 &&
                    me->position().y() > tile.top() + 26) {
                    emit editLine(m_state->firstLineOf(item->itemId));
                    return true;
                }
                // The part's press timer runs out on a long press (one taken away); the
                // release then adds nothing.
                m_pressedItem = item;
                m_longPressed = false;
                m_pressTimer->start();
                return dbl; // a double click is two taps, never an activation
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressTimer->stop();
            const bool longPressed = std::exchange(m_longPressed, false);
            m_pressedItem.reset();
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton && !longPressed) {
                const QModelIndex i = m_view->indexAt(me->position().toPoint());
                if (auto item = m_model->itemAt(i.row())) {
                    m_state->tapItem(*item);
                    return true;
                }
            }
            return longPressed;
        }
    } else if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const QModelIndex i = m_view->currentIndex();
        auto item = m_model->itemAt(i.row());
        if (item && (ke->key() == Qt::Key_Minus || ke->key() == Qt::Key_Delete)) {
            m_state->decreaseItem(*item);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- summary

OrderSummaryCard::OrderSummaryCard(OrderEditorState *state, QWidget *parent) : QFrame(parent), m_state(state)
{
    island(this);
    auto *col = new QVBoxLayout(this);
    const QColor grey(0x42, 0x42, 0x42);
    for (const QString &label : {QStringLiteral("جمع فاکتور / خرید"), QStringLiteral("جمع پرداختی‌ها"),
                                 QStringLiteral("پرداخت نقد"), QStringLiteral("پرداخت کارتخوان"),
                                 QStringLiteral("پرداخت کارت به کارت"), QStringLiteral("تخفیف"), QStringLiteral("مالیات"),
                                 QStringLiteral("گرد کردن")}) {
        auto *row = new TextDataField(label, 0, grey, false, this);
        m_rows << row;
        col->addWidget(row);
    }
    m_band = new QFrame(this);
    auto *band = new QHBoxLayout(m_band);
    auto *title = new QLabel(QStringLiteral("قابل پرداخت / مانده"), m_band);
    title->setStyleSheet(QStringLiteral("color:white;font-weight:bold"));
    m_payable = new QLabel(m_band);
    m_payable->setStyleSheet(QStringLiteral("color:white;font-weight:bold"));
    band->addWidget(title);
    band->addStretch();
    band->addWidget(m_payable);
    col->addWidget(m_band);
    connect(state, &OrderEditorState::changed, this, &OrderSummaryCard::refresh);
    refresh();
}

QString OrderSummaryCard::payableText() const { return m_payable->text(); }

QColor OrderSummaryCard::bandColour() const
{
    const double payable = OrderTools::figures(*m_state).owed;
    if (payable == 0)
        return KitStyle::teal();
    return payable < 0 ? QColor(0x3F, 0x51, 0xB5) : QColor(0xE5, 0x39, 0x35);
}

void OrderSummaryCard::refresh()
{
    // The figures as they add up: sum − paid − discount + tax (+ rounding) = the band;
    // cash, pos and card are parts of paid. The rounding row stands only when not 0.
    const OrderTools::Figures f = OrderTools::figures(*m_state);
    const double values[] = {f.sum, f.paid, f.cash, f.atm, f.card, f.discount, f.tax, f.rounding};
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setAmount(values[i]);
    m_rows.last()->setVisible(f.rounding != 0);
    m_payable->setText(OrderTools::amount(f.owed));
    m_band->setStyleSheet(QStringLiteral("QFrame{background:%1;border-radius:8px}").arg(bandColour().name()));
}
