/*
 * Builds the screen for arranging items by hand, paints its rows and turns input into changes of
 * the SortItemState it owns. The slider, the sort box, the group button and the opening of a group
 * change the state first and then call reload, which resets the model so that the view reads
 * everything again. Drags and Ctrl+Up/Down go through the model's moveRows instead, which
 * announces the move itself and needs no reset. Until save writes it, the new order lives only in
 * memory.
 */
#include "screens/items_screen/sort_item/sort_item_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "common/category/category_slider.h"
#include "common/widgets/check_button.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/global_task.h"
#include "constants/translators.h"
#include "navigator.h"
#include "screens/items_screen/sort_item/sort_item_model.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "constants/utils.h"
#include "l10n/l10n.h"

namespace {

// sizeHint reserves these heights and paint draws by them, so a change here has to suit both.
constexpr int itemHeight = 48;
constexpr int headerHeight = 52;
constexpr int innerItemHeight = 30;

class SortRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        if (!index.data(SortItemModel::IsGroupRole).toBool())
            return {200, itemHeight};
        // An expanded group of 3 items gets 52 + 3 * 30 + 6 = 148 pixels, a closed one 52.
        const int inner = index.data(SortItemModel::ExpandedRole).toBool()
            ? int(index.data(SortItemModel::ItemNamesRole).toStringList().size()) * innerItemHeight + 6
            : 0;
        return {200, headerHeight + inner};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Cutting 3 pixels above and below leaves a gap of 6 between neighbouring cards.
        const QRect r = option.rect.adjusted(4, 3, -4, -3);
        const bool group = index.data(SortItemModel::IsGroupRole).toBool();
        p->setPen(QPen(QColor(0xE0, 0xE0, 0xE0)));
        p->setBrush((option.state & QStyle::State_Selected) ? QColor(0xFF, 0xF3, 0xE0)
                                                           : (group ? QColor(0xFA, 0xFA, 0xFA) : QColor(Qt::white)));
        p->drawRoundedRect(r, 10, 10);
        if (option.state & QStyle::State_HasFocus)
            KitStyle::drawFocusRing(*p, QRectF(r), 10);
        QFont f = option.font;
        f.setPixelSize(14);
        const QString name = index.data(SortItemModel::NameRole).toString();
        if (!group) {
            // The name at the start (right), the category at the end (left).
            const QRect text = r.adjusted(14, 0, -14, 0);
            p->setFont(f);
            p->setPen(QColor(0x21, 0x21, 0x21));
            const QString category = index.data(SortItemModel::CategoryRole).toString();
            // The category gets its own width but at most a third of the row, so a long one cannot
            // crowd out the name: with 364 pixels for text the cap is 121. It is measured in the
            // 14 pixel font but drawn at 12, which leaves some slack.
            const int catWidth = std::min(text.width() / 3, QFontMetrics(f).horizontalAdvance(category) + 4);
            // Without AlignAbsolute Qt would swap left and right in a right-to-left layout.
            p->drawText(text.adjusted(catWidth + 8, 0, 0, 0), Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter,
                        QFontMetrics(f).elidedText(name, Qt::ElideRight, text.width() - catWidth - 8));
            QFont small = f;
            small.setPixelSize(12);
            p->setFont(small);
            p->setPen(QColor(0x75, 0x75, 0x75));
            p->drawText(QRect(text.left(), text.top(), catWidth, text.height()), Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(small).elidedText(category, Qt::ElideRight, catWidth));
            // This early exit needs its own restore, or the painter state saved above would stay
            // on the stack for the next row.
            p->restore();
            return;
        }
        // The 6 equals what r lost at its top and bottom, so the header of a closed group fills
        // its card exactly.
        const QRect head(r.left(), r.top(), r.width(), headerHeight - 6);
        // Right to left: title, count chip, then the chevron at the far end.
        f.setBold(true);
        p->setFont(f);
        const QFontMetrics fm(f);
        const QString count = utils::showCount(index.data(SortItemModel::CountRole).toInt());
        const int chipWidth = fm.horizontalAdvance(count) + 16;
        // The 70 covers the 14 pixel margin, the 8 before the chip, and the chevron's 22 with its
        // 12 pixel margin, 56 together, and so keeps about 14 free between chip and chevron.
        const int titleWidth = std::min(fm.horizontalAdvance(name), head.width() - chipWidth - 70);
        const QRect title(head.right() - 14 - titleWidth, head.top(), titleWidth, head.height());
        p->setPen(QColor(0x21, 0x21, 0x21));
        p->drawText(title, Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter, fm.elidedText(name, Qt::ElideRight, titleWidth));
        const QRect chip(title.left() - 8 - chipWidth, head.center().y() - 11, chipWidth, 22);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0xFF, 0xE0, 0xB2));
        p->drawRoundedRect(chip, 11, 11);
        p->setPen(QColor(0x54, 0x30, 0x00));
        p->drawText(chip, Qt::AlignCenter, count);
        const bool expanded = index.data(SortItemModel::ExpandedRole).toBool();
        const QRect chevron(head.left() + 12, head.center().y() - 11, 22, 22);
        p->drawPixmap(chevron, KitStyle::icon(expanded ? QStringLiteral("up") : QStringLiteral("down"),
                                              QColor(0x61, 0x61, 0x61), 22).pixmap(22, 22));
        if (expanded) {
            QFont plain = option.font;
            plain.setPixelSize(13);
            p->setFont(plain);
            p->setPen(QColor(0x42, 0x42, 0x42));
            // For 3 names the card is 142 pixels high and the list starts 47 below its top, so the
            // 90 pixels of names fit in the remaining 95.
            int y = head.bottom() + 2;
            for (const QString &itemName : index.data(SortItemModel::ItemNamesRole).toStringList()) {
                const QRect line(r.left() + 14, y, r.width() - 40, innerItemHeight);
                p->drawText(line, Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter,
                            QFontMetrics(plain).elidedText(itemName, Qt::ElideRight, line.width()));
                y += innerItemHeight;
            }
        }
        p->restore();
    }
};

} // namespace

// A QVariant that holds no convertible item list yields an empty one, so the default argument
// opens a screen without rows.
SortItemScreen::SortItemScreen(const QVariant &items, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<SortItemState>(items.value<QList<Item>>()))
{
    setObjectName(QStringLiteral("sortItemScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto *frame = new ScreenFrame(::t().customSort(), {}, this);
    QVBoxLayout *column = frame->setCardBody(500, 12, 8);

    m_slider = new CategorySlider(false, this);
    m_slider->setSelected(SortItemState::all, false);
    column->addWidget(m_slider);

    auto *bar = new QHBoxLayout;
    // The callback reaches m_model and m_view through reload, and both are created further down,
    // so it must not run before the constructor has finished.
    m_grouped = new CheckButton(QStringLiteral("نمایش دسته‌ای"), false, [this](bool on) {
        m_state->setGrouped(on);
        reload();
    });
    bar->addWidget(m_grouped);
    bar->addStretch();
    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("sortChoice"));
    // The translated text is only for display; the key travels as item data, which is what
    // findData and the activated handler use.
    for (const QString &key : SortItemState::sortKeys())
        m_sort->addItem(translators::sortTranslate(this, key), key);
    m_sort->setCurrentIndex(m_sort->findData(m_state->sort()));
    bar->addWidget(m_sort);
    column->addLayout(bar);

    m_model = new SortItemModel(*m_state, this);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("sortRows"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new SortRowDelegate(m_view));
    m_view->setDragDropMode(QAbstractItemView::InternalMove);
    m_view->setDefaultDropAction(Qt::MoveAction);
    m_view->setDropIndicatorShown(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    m_view->setMinimumHeight(500);
    // The list handles arrow keys itself while it has focus, so its key presses are caught in
    // eventFilter before it sees them.
    m_view->installEventFilter(this);
    column->addWidget(m_view, 1);
    // Keeps the end of the list clear of the save button, which is in no layout and floats over
    // the bottom corner.
    column->addSpacing(70);

    CustomFloatActionButtonOptions fab;
    fab.icon = QStringLiteral("done");
    fab.label = QStringLiteral("ذخیره");
    m_save = new CustomFloatActionButton([this] { save(); }, fab, this);
    m_save->setObjectName(QStringLiteral("saveOrderButton"));

    connect(m_slider, &CategorySlider::selected, this, [this](const QString &name, bool isTag) {
        m_state->select(name, isTag);
        m_slider->setSelected(isTag ? name : m_state->category(), isTag);
        reload();
    });
    // Setting the unchanged key again is how the state is made to filter and regroup anew.
    connect(m_slider, &CategorySlider::queryChanged, this, [this] {
        m_state->setSort(m_state->sort());
        reload();
    });
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex.
    connect(m_sort, &QComboBox::activated, this, [this](int i) {
        m_state->setSort(m_sort->itemData(i).toString());
        reload();
    });
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The group is found by its raw category, not by its title, because the group without a
        // category shows a substitute title. The reset in reload clears the current index, so it
        // is set again by row.
        if (index.data(SortItemModel::IsGroupRole).toBool()) {
            m_state->toggleGroup(index.data(SortItemModel::CategoryRole).toString());
            reload();
            m_view->setCurrentIndex(m_model->index(index.row()));
        }
    });
}

void SortItemScreen::reload()
{
    // Order matters: the state is already changed when this runs, and canDrag depends on it. The
    // reset also makes the view lay out its rows again, which an opened or closed group needs
    // since its height changes.
    m_grouped->setValue(m_state->isGrouped());
    m_model->reload();
    m_view->setDragEnabled(m_model->canDrag());
}

bool SortItemScreen::save()
{
    if (!ErrorHandler::guardWrite(this, QStringLiteral("ذخیره انجام نشد"), [&] { m_state->save(); }))
        return false;
    leave();
    return true;
}

void SortItemScreen::leave()
{
    if (Navigator *nav = GlobalTask::navigator()) {
        // Pops only while this screen's own page is on top, so a repeated call cannot close the
        // page beneath it.
        if (auto *r = RouteNavigator::instance(); r && r->currentPage() == RoutePage::pageOf(this))
            nav->pop();
    }
}

void SortItemScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = m_save->sizeHint();
    // In the right-to-left layout the button sits 24 pixels from the left edge, otherwise 24 from
    // the right.
    const int x = layoutDirection() == Qt::RightToLeft ? 24 : width() - size.width() - 24;
    m_save->setGeometry(x, height() - size.height() - 24, size.width(), size.height());
    m_save->raise();
}

bool SortItemScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_view->currentIndex();
        const int row = current.row();
        if ((key->modifiers() & Qt::ControlModifier) && row >= 0
            && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            const bool up = key->key() == Qt::Key_Up;
            // Down passes row + 2 because the destination is the row to land before: row 3 has to
            // go before row 5 to become row 4, and row + 1 would change nothing. At either end the
            // destination falls outside the range and moveRows refuses it.
            if (m_model->moveRows(QModelIndex(), row, 1, QModelIndex(), up ? row - 1 : row + 2))
                m_view->setCurrentIndex(m_model->index(up ? row - 1 : row + 1));
            // Consumed even when nothing moved, so the list does not treat the key as plain
            // navigation.
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)
            && current.isValid() && current.data(SortItemModel::IsGroupRole).toBool()) {
            m_state->toggleGroup(current.data(SortItemModel::CategoryRole).toString());
            reload();
            m_view->setCurrentIndex(m_model->index(row));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gets the keys that the focused child left unhandled.
void SortItemScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Save)) {
        save();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}
