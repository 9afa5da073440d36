/*
 * Draws and drives a scrolling list of records with an app bar, a multi-selection, a details view
 * and deleting and printing. Sort, category and search are gathered in `m_query` and handed to
 * `applyQuery`; the model's reset, selection and highlight signals then bring the count, the empty
 * state, the floating widgets and the side panel up to date. Mouse and keyboard input comes
 * through `eventFilter`, which turns it into taps, long presses and selection changes by record
 * id. `finishSetUp` has to follow the constructor: it attaches the model and makes `m_delegate`,
 * and until then the event filter and the grid and panel updates do nothing.
 */
#include "screens/items_screen/parts/record_list_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "common/category/category_slider.h"
#include "common/category/list_icons.h"
#include "common/widgets/editor_page.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_search_field.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "constants/user_messages.h"
#include "constants/utils_ui.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "providers/value_provider.h"
#include "screens/items_screen/services/record_list_model.h"
#include "screens/items_screen/widgets/list_sheets.h"
#include "screens/items_screen/widgets/selection_action_bar.h"
#include "services/user_permission.h"

// Used in two places that have to agree: `updateGrid` divides this width into cells, and the
// viewport's resize handling compares it with `m_gridWidth` to see whether the cells need a new
// size.
int RecordListView::rowWidth() const
{
    // The width with the scroll bar counted in whether it shows or not, so that showing it
    // never resizes the cells.
    return width() - 2 * frameWidth()
           - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
}

void RecordListView::paintEvent(QPaintEvent *event)
{
    // The pictures of the cells to paint are read together first, not one after another.
    if (const auto *cards = qobject_cast<const RecordDelegate *>(itemDelegate()))
        cards->preparePictures(this, event->rect());
    // Runs whether or not the cast succeeded: with another delegate, or none, the list still
    // paints, just without the pictures being read ahead.
    BandListView::paintEvent(event);
}

namespace {

// The app bar's ground: the brand gradient with rounded lower corners.
class GradientBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The rectangle starts 20 pixels above the widget, as much as the corner radius, so the
        // upper curves lie outside the visible area. The bar's top edge stays square and just the
        // lower corners look round.
        path.addRoundedRect(QRectF(rect()).adjusted(0, -20, 0, 0), 20, 20);
        p.fillPath(path, KitStyle::brandGradient(QRectF(rect())));
    }
};

// Makes a flat white-icon button for the gradient bar. The 19 pixel radius is half of the 38 pixel
// side, so the hover ground and the focus ring are circles; change the two together.
QToolButton *barButton(const QString &icon, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(ListIcons::icon(icon, Qt::white, 22));
    b->setToolTip(tip);
    b->setFixedSize(38, 38);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:19px;}"
                                    "QToolButton:hover{background:rgba(255,255,255,40);}"
                                    "QToolButton:focus{border:2px solid white;}"));
    return b;
}

} // namespace

// Builds the widgets and connects them, but reads nothing from the model: `listModel()` is named
// here just inside lambdas that run later. Keep it so, because the model is attached in
// `finishSetUp`.
RecordListScreen::RecordListScreen(const Config &config, const QString &key, QWidget *parent)
    : QWidget(parent), m_config(config), m_key(key)
{
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF7, 0xF7, 0xF9));
    setPalette(pal);
    // A stored value other than "list" opens as the grid. This is read before `buildAppBar`, which
    // sets the view-mode button from `m_viewMode`.
    m_viewMode = AppProviders::user().listViewMode == QLatin1String("list") ? ListViewMode::list : ListViewMode::grid;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("listBody"));
    m_body->installEventFilter(this);
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_stack = new QStackedWidget(m_body);
    row->addWidget(m_stack, 1);
    m_sideHost = new QWidget(m_body);
    m_sideHost->setObjectName(QStringLiteral("sidePanelHost"));
    auto *sideLayout = new QVBoxLayout(m_sideHost);
    sideLayout->setContentsMargins(8, 8, 8, 8);
    // The width is fixed, so the list gives up the same space for any record's panel. With the 8
    // pixel margins on both sides, 320 pixels are left for the panel itself.
    m_sideHost->setFixedWidth(336);
    m_sideHost->hide();
    row->addWidget(m_sideHost);
    column->addWidget(m_body, 1);

    m_listArea = new QWidget(m_stack);
    auto *areaLayout = new QVBoxLayout(m_listArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new RecordListView(m_listArea);
    m_view->setObjectName(QStringLiteral("recordListView"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows and cells take the list's width: nothing scrolls sideways.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->verticalScrollBar()->setSingleStep(24);
    // The view's own selection is off because the marked records are kept in the model, by id. Two
    // selections side by side would drift apart when the rows change.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setMouseTracking(true);
    m_view->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    m_view->viewport()->setAutoFillBackground(false);
    // Mouse events of an item view arrive at its viewport and key events at the view, so both are
    // filtered. The list area and the stack are watched for size and position, which the floating
    // bar and button depend on.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    m_listArea->installEventFilter(this);
    m_stack->installEventFilter(this);
    m_hint = new QLabel(QStringLiteral("برای انتخاب چند مورد، روی دایره‌ی گوشه‌ی هر مورد کلیک کنید "
                                       "(یا Ctrl را نگه دارید و کلیک کنید، یا کلیک راست یا نگه‌داشتن)."),
                        m_listArea);
    m_hint->setObjectName(QStringLiteral("selectionHint"));
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_hint->setStyleSheet(QStringLiteral("color:#616161;font-size:12px;padding:2px 10px;"));
    areaLayout->addWidget(m_hint);
    areaLayout->addWidget(m_view);
    m_stack->addWidget(m_listArea);

    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch();
    auto *emptyIcon = new QLabel(m_empty);
    emptyIcon->setPixmap(ListIcons::pixmap(config.emptyIcon, QColor(0xBD, 0xBD, 0xBD), 72));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    auto *emptyText = new QLabel(config.emptyText, m_empty);
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setStyleSheet(QStringLiteral("color:#9E9E9E;font-size:15px;"));
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch();
    m_stack->addWidget(m_empty);

    // Not put in a layout, since it floats over the list; `layoutOverlays` gives it its geometry.
    // As a child of the list area it disappears with the list when the empty state is shown.
    m_bar = new SelectionActionBar(m_listArea);
    m_bar->hide();
    connect(m_bar, &SelectionActionBar::clearRequested, this, [this] { listModel()->clearSelection(); });
    connect(m_bar, &SelectionActionBar::deleteRequested, this, &RecordListScreen::requestDelete);
    connect(m_bar, &SelectionActionBar::printRequested, this, &RecordListScreen::printSelected);

    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setToolTip(QStringLiteral("افزودن"));
    m_add->setIcon(ListIcons::icon(QStringLiteral("add"), Qt::white, 28));
    m_add->setFixedSize(56, 56);
    m_add->setFocusPolicy(Qt::StrongFocus);
    m_add->setStyleSheet(QStringLiteral("QToolButton{background:#ED921B;border-radius:16px;border:none;}"
                                        "QToolButton:hover{background:#C95E00;}QToolButton:focus{border:3px solid #543000;}"));
    connect(m_add, &QToolButton::clicked, this, [this] { utils::goTo(this, m_config.addRoute); });

    // The long press: a left press on a row starts the timer, and release or leaving the viewport
    // stops it. If 500 ms pass first, the row is added to the selection and `m_suppressClick` is
    // set, so the click that follows the release doesn't toggle the same row off again.
    m_pressTimer = new QTimer(this);
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(500);
    connect(m_pressTimer, &QTimer::timeout, this, [this] {
        if (m_pressedRow >= 0) {
            longPressRow(m_pressedRow);
            m_suppressClick = true;
        }
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &RecordListScreen::onScroll);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The flag is used up by one click. The next press clears it too, so a suppressed press
        // that never became a click can't swallow a later one.
        if (m_suppressClick) {
            m_suppressClick = false;
            return;
        }
        tapRow(index.row());
    });
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_search->lineEdit()->setFocus();
        m_search->lineEdit()->selectAll();
    });
}

QWidget *RecordListScreen::buildAppBar()
{
    auto *bar = new GradientBar(this);
    bar->setObjectName(QStringLiteral("listAppBar"));
    bar->setFixedHeight(165);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    QToolButton *back = barButton(QStringLiteral("arrow_back"), QStringLiteral("برگشت"), bar);
    back->setObjectName(QStringLiteral("backButton"));
    m_back = back;
    // When this screen's own page is the current one, the arrow goes through the navigator, where
    // `guardBack` has put `requestBack` as the page's leave check. Otherwise, as in another
    // screen's panel, `requestBack` is called directly and at most clears the selection; its
    // result is not needed, as there is nothing to pop.
    connect(back, &QToolButton::clicked, this, [this] {
        RouteNavigator *nav = RouteNavigator::instance();
        if (nav && nav->canPop() && nav->currentPage() && nav->currentPage() == RoutePage::pageOf(this))
            nav->maybePop();
        else
            requestBack();
    });
    first->addWidget(back);
    auto *title = new QLabel(m_config.title, bar);
    title->setObjectName(QStringLiteral("listTitle"));
    title->setStyleSheet(QStringLiteral("color:white;font-size:17px;font-weight:bold;"));
    first->addWidget(title);
    m_count = new QLabel(bar);
    m_count->setObjectName(QStringLiteral("countBadge"));
    m_count->setStyleSheet(QStringLiteral("background:rgba(255,255,255,60);color:white;border-radius:9px;padding:1px 8px;"
                                          "font-size:12px;"));
    first->addWidget(m_count);
    first->addStretch(1);
    m_print = barButton(QStringLiteral("print"), m_config.printTooltip, bar);
    m_print->setObjectName(QStringLiteral("printButton"));
    connect(m_print, &QToolButton::clicked, this, &RecordListScreen::print);
    first->addWidget(m_print);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    m_search = new CustomSearchField([this](const QString &text) { setSearchText(text); }, bar);
    second->addWidget(m_search, 1);
    m_sortButton = new SortButton(m_config.sortOptions, [this](const QString &s) { setSort(s); }, bar);
    m_sortButton->setCurrent(m_query.sort);
    second->addWidget(m_sortButton);
    m_viewButton = new ViewModeButton([this](ListViewMode m) { setViewMode(m); }, bar);
    m_viewButton->setCurrent(m_viewMode);
    second->addWidget(m_viewButton);
    column->addLayout(second);

    m_slider = new CategorySlider(m_config.isRaw, bar);
    m_slider->setSelected(m_query.category, m_query.isTag);
    connect(m_slider, &CategorySlider::selected, this, [this](const QString &name, bool isTag) { setCategory(name, isTag); });
    connect(m_slider, &CategorySlider::queryChanged, this, [this](const QString &text) {
        // The bar reports an empty text when its drop-down closes: the search typed in
        // this screen's own field stays the query.
        if (!text.isEmpty())
            setSearchText(text);
    });
    column->addWidget(m_slider);
    return bar;
}

// Second half of the construction, to be called once the model and `cardAt` can be used. Making
// the delegate also opens the guards in `eventFilter`, `updateGrid` and `updateSidePanel`, so it
// comes before the first layout at the end.
void RecordListScreen::finishSetUp()
{
    RecordListModel *model = listModel();
    m_delegate = new RecordDelegate([this](int row) { return cardAt(row); }, this);
    m_view->setModel(model);
    m_view->setItemDelegate(m_delegate);
    // Whatever changes the selection, be it a click, a key, the bar or a delete, the dependent
    // widgets are updated from here. The viewport is repainted by hand because the view's own
    // selection, which would do that, is switched off.
    connect(model, &RecordListModel::selectionChanged, this, [this] {
        const int n = int(listModel()->selection().size());
        m_bar->setCount(n);
        m_bar->setVisible(n > 0);
        updateBackButton();
        layoutOverlays();
        updateAddButton();
        m_view->viewport()->update();
    });
    connect(model, &RecordListModel::highlightChanged, this, &RecordListScreen::updateSidePanel);
    connect(model, &RecordListModel::modelReset, this, [this] {
        refreshCount();
        m_stack->setCurrentWidget(listModel()->rowCount() == 0 ? m_empty : m_listArea);
        updateSidePanel();
    });
    // Done once by hand for the rows the model already holds: a reset that came before the
    // connection above was not heard.
    refreshCount();
    m_stack->setCurrentWidget(model->rowCount() == 0 ? m_empty : m_listArea);
    // The invert box of the sort menus turns this list around too.
    auto followInvert = [this] {
        // The provider's signal may leave this flag as it was; then no query is run. The direct
        // call below uses the same check, so a list whose order already matches is not queried a
        // second time.
        if (m_query.inverted == AppProviders::value().invertSort())
            return;
        m_query.inverted = AppProviders::value().invertSort();
        applyQuery(m_query);
    };
    connect(&AppProviders::value(), &ValueProvider::changed, this, followInvert);
    followInvert();
    updateLayoutMode();
    updateGrid();
}

bool RecordListScreen::isAddButtonShown() const { return m_add->isVisibleTo(this); }

bool RecordListScreen::isEmptyStateShown() const { return m_stack->currentWidget() == m_empty; }

void RecordListScreen::setSort(const QString &sort)
{
    m_query.sort = sort;
    m_query.inverted = AppProviders::value().invertSort();
    m_sortButton->setCurrent(sort);
    applyQuery(m_query);
}

// The choice is stored first, but a failed store is just reported: the screen still switches to
// the chosen mode, and `m_viewMode`, the button and the grid stay in step with each other.
void RecordListScreen::setViewMode(ListViewMode mode)
{
    try {
        AppProviders::user().setListViewMode(mode == ListViewMode::grid ? QStringLiteral("grid") : QStringLiteral("list"));
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("خطا در ذخیره حالت نمایش")});
    }
    m_viewMode = mode;
    m_viewButton->setCurrent(mode);
    updateGrid();
}

void RecordListScreen::setCategory(const QString &name, bool isTag)
{
    m_query.category = name;
    m_query.isTag = isTag;
    m_slider->setSelected(name, isTag);
    applyQuery(m_query);
}

void RecordListScreen::setSearchText(const QString &text)
{
    m_query.search = text;
    // Text typed in this field is already there, and setting it again would throw the cursor to
    // the end in the middle of typing. Text that comes from the category bar differs and is copied
    // into the field, so the field shows the search in force.
    if (m_search->text() != text)
        m_search->lineEdit()->setText(text);
    applyQuery(m_query);
}

// What a tap does is decided in a fixed order. While something is selected, a tap toggles the
// record, even in a picker; with no selection a picker hands the record back; otherwise the record
// is highlighted and its details are shown. A row without an id is ignored.
void RecordListScreen::tapRow(int row)
{
    RecordListModel *model = listModel();
    const QString id = model->idAt(row);
    if (id.isEmpty())
        return;
    if (!model->selection().isEmpty()) {
        model->toggleSelection(id);
        return;
    }
    if (isPicker()) {
        // The value is read before the signal, so the pop below passes on the same record even if
        // a slot changes the list. The current page is checked after the signal for a like reason:
        // if a slot has already left this page, no other page is popped in its place.
        const QVariant value = recordValue(row);
        emit picked(value);
        if (RouteNavigator *nav = RouteNavigator::instance()) {
            if (nav->currentPage() && nav->currentPage() == RoutePage::pageOf(this))
                nav->pop(value);
        }
        return;
    }
    // On a wide screen this is enough: the highlight signal leads to `updateSidePanel`. On a
    // narrow one a dialog takes the panel's part, and the dialog of an earlier record is closed
    // before the new one is made.
    model->setHighlighted(id);
    if (!m_wide) {
        if (m_dialog)
            m_dialog->close();
        m_dialog = makeDetailsDialog(id);
        if (m_dialog)
            m_dialog->open();
    }
}

// Adds instead of toggling, so a long press or right click on a marked record doesn't unmark it.
void RecordListScreen::longPressRow(int row)
{
    listModel()->addToSelection(listModel()->idAt(row));
}

// Back works in two steps. With three records marked, the first call clears them and returns
// false, which keeps the page; the next call finds nothing selected and returns true, which lets
// it close.
bool RecordListScreen::requestBack()
{
    if (listModel()->selection().isEmpty())
        return true;
    listModel()->clearSelection();
    return false;
}

// Asks before deleting the selected records; an empty selection or a missing permission ends it
// before the question. The ids are copied here, so the records deleted are the ones counted in the
// question, even if the selection changes while it is open.
void RecordListScreen::requestDelete()
{
    const QStringList ids = listModel()->selection();
    if (ids.isEmpty())
        return;
    if (!UserTools::userPermission(this, m_config.deletePermission))
        return;
    const QString question = QStringLiteral("آیا از حذف ") + utils::showCount(ids.size())
        + QStringLiteral(" مورد انتخاب شده مطمئن هستید؟");
    QPointer<RecordListScreen> self(this);
    // The callback has to close the alert, but it is written before the alert exists. It therefore
    // shares this holder, which is filled right after the construction. The weak pointer inside
    // becomes null if the alert is destroyed first, and the close is then skipped.
    auto holder = std::make_shared<QPointer<CustomAlert>>();
    auto *alert = new CustomAlert(question, [self, ids, holder] {
        if (!self)
            return;
        const RecordActions::DeleteResult result = self->deleteIds(ids);
        // Of five records, five deleted gives the success message, three deleted and two failed a
        // warning that names both counts, and none deleted an error. The selection is cleared in
        // all three cases, so records that could not be deleted have to be marked again for
        // another try.
        if (result.failed == 0)
            UserMessages::showSnack(self, self->deletedText(result.deleted), SnackType::success);
        else if (result.deleted > 0)
            UserMessages::showSnack(self, self->deletedText(result.deleted) + QStringLiteral("؛ حذف ")
                                          + utils::showCount(result.failed) + QStringLiteral(" مورد انجام نشد"),
                                SnackType::warning);
        else
            UserMessages::showSnack(self, QStringLiteral("حذف انجام نشد"), SnackType::error);
        self->listModel()->clearSelection();
        if (*holder)
            (*holder)->closeWith(true);
    }, {}, nullptr, this);
    *holder = alert;
    // `open` returns at once and the answer comes later through the callback, so nothing here may
    // wait for it. The alert frees itself when it closes.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_confirm = alert;
    alert->open();
}

// Opens the print screen with the wares given by `waresToPrint` and the current category as the
// sub-group. `printSelected` uses the same route and keys, but with the marked records and the
// fixed sub-group "selected", and does nothing when they yield no wares.
void RecordListScreen::print()
{
    const QList<Ware> wares = waresToPrint();
    QVariantMap args;
    args.insert(QStringLiteral("wares"), QVariant::fromValue(wares));
    args.insert(QStringLiteral("subGroup"), m_query.category);
    if (Navigator *nav = GlobalTask::navigator())
        nav->pushNamed(QStringLiteral("/print-screen"), args, {});
}

void RecordListScreen::printSelected()
{
    const QList<Ware> wares = waresOf(listModel()->selection());
    if (wares.isEmpty())
        return;
    QVariantMap args;
    args.insert(QStringLiteral("wares"), QVariant::fromValue(wares));
    args.insert(QStringLiteral("subGroup"), QStringLiteral("selected"));
    if (Navigator *nav = GlobalTask::navigator())
        nav->pushNamed(QStringLiteral("/print-screen"), args, {});
}

void RecordListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

// The page that holds the screen may not be known while it is being constructed, so the back guard
// and the arrow are settled when it is shown. Repeating this at each show also covers a screen
// that was moved to another place meanwhile.
void RecordListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    guardBack();
    updateBackButton();
    updateLayoutMode();
    layoutOverlays();
}

// Held in another screen's panel there is no page to leave: the arrow is shown there only
// while it has a selection to clear.
void RecordListScreen::updateBackButton()
{
    if (m_back)
        m_back->setVisible(isOwnPage(this) || !listModel()->selection().isEmpty());
}

void RecordListScreen::guardBack()
{
    // Only on a page of its own: inside the home screen's panel the back action belongs
    // to the home screen (its side bar, its close question).
    if (RoutePage *page = RoutePage::ownPageOf(this)) {
        // The page keeps this callback and may outlive the screen. Once the screen is gone the
        // pointer is null and the page may be left freely.
        QPointer<RecordListScreen> self(this);
        page->setWillPop([self] { return !self || self->requestBack(); });
    }
}

void RecordListScreen::layoutOverlays()
{
    if (!m_listArea || !m_stack)
        return;
    // At least 12 pixels stay free on each side, up to a width of 420. A 400 pixel list gets a 376
    // pixel bar at x 12; a 1000 pixel list gets a 420 pixel bar at x 290.
    const int barWidth = qMin(m_listArea->width() - 24, 420);
    m_bar->setGeometry((m_listArea->width() - barWidth) / 2, m_listArea->height() - 56 - 16, barWidth, 56);
    m_bar->raise();
    // The add button at the end of the reading direction (bottom left), over the list or
    // over the empty state alike: it is placed by the page that shows either, so it never
    // jumps to the header while the list is hidden.
    const QPoint corner = m_stack->mapTo(this, QPoint(16, m_stack->height() - 56 - 16));
    m_add->move(corner);
    m_add->raise();
}

void RecordListScreen::updateLayoutMode()
{
    // Measured on the body, which holds both the list and the side panel. The list's own width
    // shrinks when the panel opens, and testing that could switch the layout back and forth.
    const bool wide = m_body->width() > wideThreshold;
    if (wide != m_wide) {
        m_wide = wide;
        // The details move from the dialog to the side panel, so the dialog must not stay open
        // over it.
        if (m_wide && m_dialog)
            m_dialog->close();
        updateSidePanel();
    }
    updateGrid();
}

void RecordListScreen::updateGrid()
{
    if (!m_delegate)
        return;
    const bool grid = m_viewMode == ListViewMode::grid;
    m_delegate->setGrid(grid);
    if (grid) {
        m_view->setViewMode(QListView::IconMode);
        m_view->setFlow(QListView::LeftToRight);
        m_view->setWrapping(true);
        m_view->setResizeMode(QListView::Adjust);
        m_view->setMovement(QListView::Static);
        m_view->setUniformItemSizes(true);
        m_view->setSpacing(0);
        // Ten pixels are held back, and the division drops the remainder, so a full row of cells
        // stays narrower than the list and the last column doesn't wrap. For a row width of 910
        // and four columns, 900 / 4 gives cells 225 wide and 225 / 0.75 = 300 high. The floor of
        // 120 keeps the size usable before the list has a real width.
        const int available = qMax(120, m_view->rowWidth() - 10);
        const int cell = available / columns();
        const QSize size(cell, int(cell / 0.75));
        m_delegate->setCellSize(size);
        m_view->setGridSize(size);
    } else {
        // Qt's `setViewMode` leaves alone the properties that were once set explicitly. After the
        // grid has been shown, flow, wrapping and grid size would keep their grid values, so they
        // are turned back one by one; the empty size switches the grid off.
        m_view->setViewMode(QListView::ListMode);
        m_view->setFlow(QListView::TopToBottom);
        m_view->setWrapping(false);
        m_view->setResizeMode(QListView::Adjust);
        m_view->setGridSize(QSize());
        m_view->setUniformItemSizes(true);
        m_view->setSpacing(0);
    }
    m_view->doItemsLayout();
    m_view->viewport()->update();
}

// Brings the side panel in line with the highlight: removed when the screen is narrow, nothing is
// highlighted or the screen is a picker; kept when it already shows that id; otherwise replaced.
// Old panels go by `deleteLater`, since the change may have been started by a button inside the
// panel itself, which must finish its event first.
void RecordListScreen::updateSidePanel()
{
    if (!m_delegate)
        return; // still being set up
    const QString id = listModel()->highlighted();
    const bool show = m_wide && !id.isEmpty() && !isPicker();
    if (!show) {
        if (m_sidePanel)
            m_sidePanel->deleteLater();
        m_sidePanel = nullptr;
        m_sidePanelId.clear();
        m_sideHost->hide();
        return;
    }
    // The panel follows its record by id through edits by itself; after a delete the
    // highlight is gone and so is the panel.
    if (m_sidePanel && m_sidePanelId == id) {
        m_sideHost->show();
        return;
    }
    if (m_sidePanel)
        m_sidePanel->deleteLater();
    m_sidePanel = makeSidePanel(id);
    m_sidePanelId = id;
    // `makeSidePanel` may give none. The host is hidden then, and because the kept-panel test
    // above also needs a panel, the next update tries again for the same id.
    if (!m_sidePanel) {
        m_sideHost->hide();
        return;
    }
    m_sideHost->layout()->addWidget(m_sidePanel);
    m_sideHost->show();
}

// Two conditions are joined here: the scroll direction, kept in `m_addShown`, and an empty
// selection. Clearing the selection therefore doesn't bring back a button that scrolling has
// hidden.
void RecordListScreen::updateAddButton()
{
    m_add->setVisible(m_addShown && listModel()->selection().isEmpty());
    layoutOverlays();
}

// Scrolling down at or beyond `addButtonHideOffset` hides the add button; a move up shows it again
// from any depth, and near the top it stays shown in both directions. The button is touched just
// when the outcome changes, not at each scroll step.
void RecordListScreen::onScroll(int offset)
{
    const bool movingDown = offset > m_lastOffset;
    m_lastOffset = offset;
    const bool shown = !(movingDown && offset >= addButtonHideOffset);
    if (shown != m_addShown) {
        m_addShown = shown;
        updateAddButton();
    }
}

void RecordListScreen::refreshCount()
{
    m_count->setText(utils::showCount(listModel()->totalCount()));
}

bool RecordListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_view || !m_delegate)
        return QWidget::eventFilter(watched, event); // still being set up
    if (watched == m_body && event->type() == QEvent::Resize) {
        updateLayoutMode();
        return false;
    }
    if ((watched == m_listArea || watched == m_stack) && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        layoutOverlays();
        return false;
    }
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        // Remembers the pressed row for the long-press timer, with -1 for empty ground. Marking
        // clicks are handled at the press and return true, so the view doesn't see them and
        // neither a tap nor a long press follows.
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            const QModelIndex index = m_view->indexAt(me->position().toPoint());
            m_pressedRow = index.isValid() ? index.row() : -1;
            m_suppressClick = false;
            // A click on a record's mark, or with Ctrl held, marks or unmarks it (as a
            // long press does), so a mouse finds the selection too.
            if (me->button() == Qt::LeftButton && m_pressedRow >= 0
                && ((me->modifiers() & Qt::ControlModifier)
                    || RecordDelegate::markRect(m_view->visualRect(index), m_delegate->isGrid())
                           .contains(me->position().toPoint()))) {
                listModel()->toggleSelection(listModel()->idAt(m_pressedRow));
                m_suppressClick = true;
                m_pressedRow = -1;
                return true;
            }
            if (me->button() == Qt::RightButton && m_pressedRow >= 0) {
                longPressRow(m_pressedRow);
                m_suppressClick = true;
                return true;
            }
            if (m_pressedRow >= 0)
                m_pressTimer->start();
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
            m_pressTimer->stop();
            break;
        case QEvent::Resize:
            // Only the grid's cells follow the width; a list row takes the viewport's.
            if (m_viewMode == ListViewMode::grid && m_view->rowWidth() != m_gridWidth) {
                // The width is noted before the update is queued, so further resize events with
                // the same width queue nothing more. The update waits for the event loop because
                // it lays the items out anew, which should not happen while the view is still
                // handling its own resize.
                m_gridWidth = m_view->rowWidth();
                QTimer::singleShot(0, this, [this] { updateGrid(); });
            }
            break;
        default:
            break;
        }
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int row = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (row >= 0)
                tapRow(row);
            return true;
        case Qt::Key_Space:
            if (row >= 0)
                listModel()->toggleSelection(listModel()->idAt(row));
            return true;
        case Qt::Key_Delete:
            // Without a selection, Delete takes the current row: it is marked first, so the
            // question, its count and the delete run on the selection as they do for the bar's
            // button.
            if (listModel()->selection().isEmpty() && row >= 0)
                listModel()->addToSelection(listModel()->idAt(row));
            requestDelete();
            return true;
        // Escape is used up just when there is a selection to clear. Otherwise it goes on to the
        // normal handling, so whatever holds the screen can still react to it.
        case Qt::Key_Escape:
            if (!listModel()->selection().isEmpty()) {
                listModel()->clearSelection();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RecordListScreen::keyPressEvent(QKeyEvent *event)
{
    // The same Escape rule for when the focus is on another child, such as a bar button, that
    // passes the key up; the list's own keys are already caught in `eventFilter`.
    if (event->key() == Qt::Key_Escape && !listModel()->selection().isEmpty()) {
        listModel()->clearSelection();
        return;
    }
    QWidget::keyPressEvent(event);
}
