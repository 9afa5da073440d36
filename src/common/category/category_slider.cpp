/*
 * Shows a kind's categories as a scrolling row of chips and as a searchable popup list, and
 * reports what the user picks. Both views are filled from one list of entries, which is built anew
 * whenever the ware provider signals a change. A click on a chip carries its entry directly, while
 * the popup sends back only a key that the bar looks up in its current entries. Either way the
 * pick leaves as a signal, and the highlight moves only when the owner answers with setSelected().
 * Chips and popup rows are matched to entries by index, so their order must stay the same.
 */
#include "common/category/category_slider.h"
#include "common/widgets/plain_texts.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>

#include "common/category/list_icons.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/global_task.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"

namespace {

constexpr int menuMaxHeight = 370;
// Used both for the popup's fixed width and for placing it in openMenu(), so the right edges line
// up only while both use the same value.
constexpr int menuWidth = 290;

QString iconNameOf(const CategoryEntry &e)
{
    // The flag is tested too, so a tag that happens to bear this name still gets the tag icon.
    if (e.name == WareProvider::allGroups && !e.isTag)
        return QStringLiteral("apps");
    return e.isTag ? QStringLiteral("tag") : QStringLiteral("category");
}

} // namespace

// Paints a tinted circle first, then returns early with the picture if one can be used; each
// failed condition falls through to the icon.
QPixmap categoryAvatar(const CategoryEntry &entry, int radius, bool useImage)
{
    const int d = radius * 2;
    QPixmap pm(d, d);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, d, d));
    p.fillPath(circle, QColor(0xFF, 0xE0, 0xB2));
    // The order matters: the entry for all groups has no category, and the path is optional as
    // well, so both are tested before being dereferenced.
    if (useImage && entry.category && entry.category->imagePath && !entry.category->imagePath->isEmpty()
        && QFileInfo::exists(*entry.category->imagePath)) {
        QPixmap picture(*entry.category->imagePath);
        // A file that exists but can't be decoded loads as a null pixmap and ends up with the
        // icon.
        if (!picture.isNull()) {
            p.setClipPath(circle);
            p.drawPixmap(QRect(0, 0, d, d), picture.scaled(d, d, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            return pm;
        }
    }
    // The icon takes 60% of the diameter, centred: radius 15 gives d = 30, an icon of 18 and an
    // offset of 6.
    const int icon = int(d * 0.6);
    p.drawPixmap((d - icon) / 2, (d - icon) / 2, ListIcons::pixmap(iconNameOf(entry), QColor(0x6D, 0x4C, 0x41), icon));
    return pm;
}

CategorySlider::CategorySlider(bool isRaw, QWidget *parent)
    : QWidget(parent), m_isRaw(isRaw), m_selectedName(WareProvider::allGroups)
{
    setObjectName(QStringLiteral("categorySlider"));
    setLayoutDirection(Qt::RightToLeft);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    m_drop = new QToolButton(this);
    m_drop->setObjectName(QStringLiteral("categoryDropButton"));
    m_drop->setIcon(ListIcons::icon(QStringLiteral("search"), Qt::white, 18));
    m_drop->setToolTip(QStringLiteral("جستوجوی دسته یا تگ"));
    m_drop->setFocusPolicy(Qt::StrongFocus);
    m_drop->setStyleSheet(QStringLiteral("QToolButton{background:#ED921B;border-radius:8px;padding:4px;}"
                                         "QToolButton:focus{border:2px solid #543000;}"));
    connect(m_drop, &QToolButton::clicked, this, &CategorySlider::openMenu);
    row->addWidget(m_drop);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("categoryChipScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // Created without a parent because setWidget() below hands its ownership to the scroll area.
    m_chipHost = new QWidget;
    m_chipHost->setObjectName(QStringLiteral("categoryChipHost"));
    m_chipHost->setAttribute(Qt::WA_TranslucentBackground);
    m_chipHost->setStyleSheet(QStringLiteral("#categoryChipHost{background:transparent;}"));
    m_chipRow = new QHBoxLayout(m_chipHost);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(6);
    m_scroll->setWidget(m_chipHost);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Wheel events over the chips reach the viewport, not this widget, so eventFilter() has to be
    // installed there.
    m_scroll->viewport()->installEventFilter(this);
    row->addWidget(m_scroll, 1);

    m_menu = new CategorySliderMenu(this);
    connect(m_menu, &CategorySliderMenu::picked, this, [this](const QString &key) {
        // The lookup returns a copy, which stays valid if a listener causes a rebuild while the
        // pick is being reported. A key whose entry has meanwhile gone picks nothing, but the menu
        // still closes.
        if (auto e = CategoryEntries::findByKey(m_entries, key))
            pick(*e);
        m_menu->hide();
    });
    connect(m_menu, &CategorySliderMenu::manage, this, &CategorySlider::openManagement);
    connect(m_menu, &CategorySliderMenu::closed, this, [this] { emit queryChanged(QString()); });

    connect(&AppProviders::ware(), &WareProvider::changed, this, &CategorySlider::rebuild);
    // Comes last because it uses the button, the chip host and the chip row created above.
    rebuild();
}

// Changes the highlight without emitting selected(), so an owner can call it from its own handler
// of that signal without a loop. A name that no entry bears simply leaves every chip unselected.
void CategorySlider::setSelected(const QString &name, bool isTag)
{
    if (name == m_selectedName && isTag == m_selectedIsTag)
        return;
    m_selectedName = name;
    m_selectedIsTag = isTag;
    restyleChips();
}

void CategorySlider::rebuild()
{
    const WareProvider &provider = AppProviders::ware();
    // Both calls share one try block: if reading the display mode fails, the entries just built
    // are dropped too.
    try {
        m_entries = CategoryEntries::build(provider, m_isRaw);
        m_imageMode = provider.getDisplayMode(m_isRaw) == QLatin1String("image");
    } catch (const std::exception &e) {
        // Without the category boxes the bar still offers "همه".
        m_entries = {CategoryEntry{WareProvider::allGroups, false, std::nullopt}};
        m_imageMode = false;
        ErrorHandler::errorManger(this, e, {.title = QStringLiteral("CategorySlider load error")});
    }
    // Set before anything else is sized, since the button, the chips and their corner radius
    // derive from height(): 43 gives a button of 39 and chips of 37, 34 gives 30 and 28.
    setFixedHeight(m_imageMode ? 43 : 34);
    m_drop->setFixedSize(height() - 4, height() - 4);
    // Deletion is deferred because a rebuild can be set off from within a chip's own clicked
    // signal; deleting that chip at once would destroy the sender while it is still emitting.
    for (QPushButton *chip : m_chips)
        chip->deleteLater();
    m_chips.clear();
    // Deleting a layout item frees only the item, not its chip. This also removes the old stretch,
    // which would otherwise stay in front of the new chips.
    while (QLayoutItem *item = m_chipRow->takeAt(0))
        delete item;
    for (const CategoryEntry &e : m_entries) {
        auto *chip = new QPushButton(PlainTexts::buttonText(e.name), m_chipHost);
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setProperty("entryKey", e.key());
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFocusPolicy(Qt::StrongFocus);
        chip->setFixedHeight(height() - 6);
        // Tags keep the small tag icon in either mode. Groups get an avatar in image mode, where
        // radius 13 matches the icon size of 26, and no icon otherwise.
        if (e.isTag)
            chip->setIcon(ListIcons::icon(QStringLiteral("tag"), QColor(0x31, 0x11, 0x1D), 14));
        else if (m_imageMode)
            chip->setIcon(QIcon(categoryAvatar(e, 13, true)));
        chip->setIconSize(m_imageMode && !e.isTag ? QSize(26, 26) : QSize(14, 14));
        // The entry is captured by value, as the next rebuild replaces m_entries.
        connect(chip, &QPushButton::clicked, this, [this, e] { pick(e); });
        m_chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    m_chipRow->addStretch(1);
    restyleChips();
}

// Restyles the existing chips in place, so a new selection needs no rebuild. Chip i belongs to
// entry i, which rebuild() ensures by filling both in one loop.
void CategorySlider::restyleChips()
{
    const int pad = m_imageMode ? 5 : 10;
    for (int i = 0; i < m_chips.size() && i < m_entries.size(); ++i) {
        const CategoryEntry &e = m_entries[i];
        const bool on = CategoryEntries::isSelected(e, m_selectedName, m_selectedIsTag);
        QString background;
        if (e.isTag)
            background = on ? QStringLiteral("rgb(255,216,228)") : QStringLiteral("rgba(255,216,228,140)");
        else if (on)
            background = QStringLiteral("#FFDDB3");
        else
            background = QStringLiteral("#FFFBFF");
        const QString fg = e.isTag ? QStringLiteral("#31111D") : (on ? QStringLiteral("#2A1800") : QStringLiteral("#201A17"));
        m_chips[i]->setProperty("selectedEntry", on);
        // The arg() calls must keep this order, because each one fills the lowest place marker
        // left: the two colours first, then radius, padding and weight. At height 34 the radius is
        // (34 - 6) / 2 = 14, half the chip's height, which makes the ends round.
        m_chips[i]->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;"
                                                 "padding:0 %4px;font-weight:%5;font-size:12px;}"
                                                 "QPushButton:hover{background:#FFE8CC;}"
                                                 "QPushButton:focus{border:2px solid #ED921B;}")
                                      .arg(background, fg)
                                      .arg((height() - 6) / 2)
                                      .arg(pad)
                                      .arg(on ? 700 : 500));
    }
}

// Only reports the choice; m_selectedName stays as it is until the owner calls setSelected().
void CategorySlider::pick(const CategoryEntry &entry) { emit selected(entry.name, entry.isTag); }

void CategorySlider::openMenu()
{
    // Filled on each opening, so the popup shows the entries, selection and image mode of that
    // moment; a rebuild does not refresh one that is already open.
    m_menu->fill(m_entries, m_selectedName, m_selectedIsTag, m_imageMode);
    const QPoint below = m_drop->mapToGlobal(QPoint(0, m_drop->height() + 2));
    int x = below.x() + m_drop->width() - menuWidth; // right aligned under the button (RTL)
    // Keeps the popup within the screen's width: with a left edge of 0 and a right edge of 1919, x
    // is held between 0 and 1629.
    if (QScreen *screen = this->screen())
        x = qBound(screen->availableGeometry().left(), x, screen->availableGeometry().right() - menuWidth);
    m_menu->move(x, below.y());
    m_menu->show();
    m_menu->searchField()->setFocus();
}

void CategorySlider::openManagement()
{
    m_menu->hide();
    QPointer<CategorySlider> self(this);
    const bool isRaw = m_isRaw;
    // Waits for the event loop, so the button's click handler has returned before the new screen
    // is pushed. Without a navigator nothing happens.
    QTimer::singleShot(0, this, [self, isRaw] {
        if (!self)
            return;
        if (Navigator *nav = GlobalTask::navigator())
            nav->pushNamed(QStringLiteral("/CategoryManagementScreen"), isRaw, {});
    });
}

bool CategorySlider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // A vertical wheel scrolls the row sideways; the horizontal delta counts only when the
        // vertical one is zero. One notch down, a delta of -120, adds 60 to the bar's value, which
        // the bar limits to its own range.
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() - delta / 2);
        // Consumes the event so that the scroll area does not handle the same wheel turn again.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- drop-down

CategorySliderMenu::CategorySliderMenu(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("categorySliderMenu"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedWidth(menuWidth);
    setMaximumHeight(menuMaxHeight);
    setStyleSheet(QStringLiteral("#categorySliderMenu{background:white;border:1px solid #E0E0E0;border-radius:10px;}"
                                 "QListWidget{border:none;font-size:13px;}"
                                 "QListWidget::item{padding:4px;}"
                                 "QListWidget::item:selected{background:#FFE8CC;color:black;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("categorySearch"));
    m_search->setPlaceholderText(QStringLiteral("جستوجوی دسته یا تگ"));
    m_search->setLayoutDirection(Qt::RightToLeft);
    m_search->setStyleSheet(QStringLiteral("QLineEdit{background:#F3EDE7;border:none;border-radius:8px;padding:6px;}"
                                           "QLineEdit:focus{border:1px solid #ED921B;}"));
    // Lets eventFilter() steer the list with the arrow and Enter keys while the focus stays in the
    // search field.
    m_search->installEventFilter(this);
    top->addWidget(m_search, 1);
    m_manage = new QToolButton(this);
    m_manage->setObjectName(QStringLiteral("categoryManage"));
    m_manage->setToolTip(QStringLiteral("مدیریت دسته\u200cها و تگ\u200cها"));
    m_manage->setIcon(ListIcons::icon(QStringLiteral("settings"), QColor(0x54, 0x30, 0x00), 20));
    m_manage->setFocusPolicy(Qt::StrongFocus);
    m_manage->setIconSize(QSize(22, 22));
    m_manage->setFixedSize(36, 36);
    connect(m_manage, &QToolButton::clicked, this, &CategorySliderMenu::manage);
    top->addWidget(m_manage);
    column->addLayout(top);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("categoryMenuList"));
    m_list->setIconSize(QSize(30, 30));
    m_list->setUniformItemSizes(true);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        emit picked(item->data(Qt::UserRole).toString());
    });
    // Covers Enter pressed while the list itself has the focus; in the search field that key goes
    // through pickCurrent().
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        emit picked(item->data(Qt::UserRole).toString());
    });
    column->addWidget(m_list, 1);
    connect(m_search, &QLineEdit::textChanged, this, &CategorySliderMenu::applySearch);
}

void CategorySliderMenu::fill(const QList<CategoryEntry> &entries, const QString &selectedName, bool selectedIsTag,
                              bool imageMode)
{
    // Kept in the same order as the rows added below, since applySearch() tests row i against
    // m_entries[i].
    m_entries = entries;
    m_list->clear();
    for (const CategoryEntry &e : entries) {
        const bool on = CategoryEntries::isSelected(e, selectedName, selectedIsTag);
        // Constructing the item with the list as parent appends it and gives the list ownership.
        // The check mark becomes part of the visible text, so picks use the key stored under
        // UserRole instead.
        auto *item = new QListWidgetItem(on ? e.name + QStringLiteral("  ✓") : e.name, m_list);
        item->setData(Qt::UserRole, e.key());
        item->setIcon(e.isTag ? ListIcons::icon(QStringLiteral("tag"), QColor(0x6D, 0x4C, 0x41), 20)
                              : QIcon(categoryAvatar(e, 15, imageMode)));
        QFont f = item->font();
        f.setBold(on);
        item->setFont(f);
        if (on)
            m_list->setCurrentItem(item);
    }
    // Runs after all rows exist; when no row is selected, it makes the first visible one current.
    applySearch();
    // Counts at most 8 rows and leaves the rest to scrolling: 3 entries give 60 + 114 = 174, while
    // 8 or more give 364, just under the maximum of 370.
    const int rows = qMin(int(entries.size()), 8);
    setFixedHeight(qMin(menuMaxHeight, 60 + rows * 38));
}

// Hides rows instead of removing them, so row numbers still match m_entries. Names are compared,
// not row texts, which keeps the check mark out of the search.
void CategorySliderMenu::applySearch()
{
    const QString text = m_search->text();
    for (int i = 0; i < m_list->count() && i < m_entries.size(); ++i)
        m_list->item(i)->setHidden(!CategoryEntries::matches(m_entries[i], text));
    QListWidgetItem *current = m_list->currentItem();
    // Moves the current row to the first match once the old one is filtered out, so Enter picks
    // something visible. If nothing matches, it stays on a hidden row, which pickCurrent()
    // refuses.
    if (!current || current->isHidden()) {
        for (int i = 0; i < m_list->count(); ++i)
            if (!m_list->item(i)->isHidden()) {
                m_list->setCurrentRow(i);
                break;
            }
    }
}

QStringList CategorySliderMenu::visibleKeys() const
{
    QStringList keys;
    for (int i = 0; i < m_list->count(); ++i)
        if (!m_list->item(i)->isHidden())
            keys << m_list->item(i)->data(Qt::UserRole).toString();
    return keys;
}

void CategorySliderMenu::pickCurrent()
{
    QListWidgetItem *item = m_list->currentItem();
    if (item && !item->isHidden())
        emit picked(item->data(Qt::UserRole).toString());
}

// Every way of closing passes through here, be it a pick, Escape or a click outside. Clearing the
// text also runs applySearch() through textChanged, so the next opening starts unfiltered.
void CategorySliderMenu::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    m_search->clear();
    emit closed();
}

void CategorySliderMenu::keyPressEvent(QKeyEvent *event)
{
    // Escape typed in the search field arrives here too, since neither the event filter nor the
    // line edit consumes it.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool CategorySliderMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            pickCurrent();
            return true;
        }
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            int row = m_list->currentRow();
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // Steps over hidden rows: from row 0 with rows 1 and 2 hidden, Down lands on row 3. At
            // either end the loop finds nothing and the current row stays, without wrapping round.
            for (int r = row + step; r >= 0 && r < m_list->count(); r += step)
                if (!m_list->item(r)->isHidden()) {
                    m_list->setCurrentRow(r);
                    break;
                }
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
