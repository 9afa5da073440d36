#include "screens/customer_screen/customer_list_screen.h"

#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/band_list_view.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_search_bar.h"
#include "common/widgets/empty_holder.h"
#include "common/widgets/kit_style.h"
#include "constants/user_messages.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "navigator.h"
#include "screens/customer_screen/panels/customer_info_panel.h"
#include "screens/customer_screen/services/customer_list_model.h"
#include "screens/customer_screen/services/customer_tools.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "services/user_permission.h"

namespace {

QToolButton *barButton(const QString &icon, const QString &tip, const char *name)
{
    auto *b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setIcon(KitStyle::icon(icon, Qt::white, 22));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

// The customer rows as the card delegate reads them: the number in the start square, the
// full name with the nickname beside it, the phone under it and the date at the end.
class CustomerCards : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto from = [&](int sourceRole) { return QIdentityProxyModel::data(index, sourceRole); };
        switch (role) {
        case CardRoles::Title:
            return from(Qt::DisplayRole);
        case CardRoles::Chips: {
            const QString nick = from(CustomerListModel::NickNameRole).toString().trimmed();
            return nick.isEmpty() ? QStringList() : QStringList{nick};
        }
        case CardRoles::Subtitle:
            return from(CustomerListModel::PhoneRole);
        case CardRoles::Trailing:
            return from(CustomerListModel::DateRole);
        case CardRoles::TrailingColor:
            return QColor(0x61, 0x61, 0x61);
        case CardRoles::Badge:
            return from(CustomerListModel::NumberRole);
        case CardRoles::Selected:
            return from(CustomerListModel::SelectedRole);
        case CardRoles::Highlight:
            return from(CustomerListModel::SelectedRole).toBool() ? QColor(0xE3, 0xF2, 0xFD) : QColor();
        case CardRoles::HasDetail:
            return false;
        default:
            // The card's other roles are none of the source's own (they share numbers).
            return role >= Qt::UserRole ? QVariant() : QIdentityProxyModel::data(index, role);
        }
    }
};

} // namespace

CustomerListScreen::CustomerListScreen(const QVariant &argument, QWidget *parent)
    : QWidget(parent), m_picker(argument.toString() == QStringLiteral("addBook")),
      m_model(new CustomerListModel(this)), m_pressTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("customerListScreen"));
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(500);
    connect(m_pressTimer, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        longPressRow(m_pressRow);
    });

    auto *frame = new ScreenFrame(QStringLiteral("مشتریان"), {}, this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    CustomSearchBarOptions so;
    so.hint = QStringLiteral("جست و جو مشتری");
    so.sortList = CustomerTools::sortLabels();
    so.selectedSort = m_model->sort();
    so.onChange = [this](const QString &text) { m_model->setSearch(text); };
    so.onSort = [this](const QString &sort) {
        m_model->setSort(sort);
        m_search->setSelectedSort(sort);
    };
    m_search = new CustomSearchBar(so);
    m_search->setObjectName(QStringLiteral("customerSearch"));

    auto *row = new QHBoxLayout;
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(m_search);
    // The last row scrolls clear of the floating "افزودن مشتری" (46 high, 24 from the
    // foot), where the button stands over the list's foot.
    m_view = new BandListView(84);
    m_view->setObjectName(QStringLiteral("customerList"));
    auto *cards = new CustomerCards(m_view);
    cards->setSourceModel(m_model);
    m_view->setModel(cards);
    auto *delegate = new CardRowDelegate(m_view);
    delegate->rowHeight = 74;
    m_view->setItemDelegate(delegate);
    // Every row is as high as the others: the view measures one, not thousands.
    m_view->setUniformItemSizes(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    m_view->viewport()->setAutoFillBackground(false);
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (m_longPressed) {
            m_longPressed = false;
            return;
        }
        tapRow(index.row());
    });
    listColumn->addWidget(m_view, 1);
    EmptyHolderOptions eo;
    eo.height = 200;
    m_empty = new EmptyHolder(QStringLiteral("مشتری‌ای یافت نشد"), QStringLiteral("person"), eo);
    m_empty->setObjectName(QStringLiteral("noCustomers"));
    listColumn->addWidget(m_empty);
    listColumn->addStretch();

    m_marksBar = new QFrame;
    m_marksBar->setObjectName(QStringLiteral("marksBar"));
    m_marksBar->setStyleSheet(QStringLiteral("#marksBar{background:#37474F;border-radius:12px;} QLabel{color:white;}"));
    m_marksBar->setMaximumHeight(0);
    auto *marks = new QHBoxLayout(m_marksBar);
    auto *clear = barButton(QStringLiteral("close"), QStringLiteral("لغو انتخاب"), "clearMarks");
    connect(clear, &QToolButton::clicked, this, [this] { m_model->clearMarks(); });
    marks->addWidget(clear);
    m_marksCount = new QLabel;
    m_marksCount->setObjectName(QStringLiteral("marksCount"));
    marks->addWidget(m_marksCount);
    marks->addStretch();
    auto *del = barButton(QStringLiteral("delete"), QStringLiteral("حذف"), "deleteMarks");
    connect(del, &QToolButton::clicked, this, [this] { askDeleteMarked(); });
    marks->addWidget(del);
    listColumn->addWidget(m_marksBar);

    auto *listHost = new QFrame;
    listHost->setObjectName(QStringLiteral("customerListCard"));
    listHost->setStyleSheet(QStringLiteral("#customerListCard{background:rgba(255,255,255,235);border-radius:16px;}"));
    listHost->setMaximumWidth(550);
    // Narrow windows squeeze the card instead of scrolling sideways.
    listHost->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    listHost->setLayout(listColumn);
    // The add button follows the card when the details come beside it.
    listHost->installEventFilter(this);
    m_listCard = listHost;
    row->addWidget(listHost, 1);
    m_sideHost = new QHBoxLayout;
    row->addLayout(m_sideHost);
    column->addLayout(row);
    frame->setBody(body);

    CustomFloatActionButtonOptions fo;
    fo.label = QStringLiteral("افزودن مشتری");
    fo.icon = QStringLiteral("add");
    auto *fab = new CustomFloatActionButton([this] { utils::goTo(this, QStringLiteral("/addCustomerScreen")); }, fo, this);
    fab->setObjectName(QStringLiteral("addCustomer"));
    m_fab = fab;

    connect(m_model, &QAbstractItemModel::modelReset, this, &CustomerListScreen::refreshEmpty);
    connect(m_model, &CustomerListModel::marksChanged, this, &CustomerListScreen::refreshMarks);
    connect(m_model, &CustomerListModel::shownChanged, this, &CustomerListScreen::refreshSide);
    refreshEmpty();
    refreshMarks();
}

int CustomerListScreen::shownRows() const { return m_model->rowCount(); }

void CustomerListScreen::refreshEmpty()
{
    const bool empty = m_model->rowCount() == 0;
    m_view->setVisible(!empty);
    m_empty->setVisible(empty);
}

bool CustomerListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_listCard) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            placeFab();
    } else if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            const QModelIndex at = m_view->indexAt(me->position().toPoint());
            if (me->button() == Qt::LeftButton && at.isValid()) {
                m_longPressed = false;
                m_pressRow = at.row();
                m_pressTimer->start();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
            m_pressTimer->stop();
            break;
        case QEvent::ContextMenu: {
            const QModelIndex at = m_view->indexAt(static_cast<QContextMenuEvent *>(event)->pos());
            if (at.isValid())
                longPressRow(at.row());
            return true;
        }
        default:
            break;
        }
    } else if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_view->currentIndex();
        if (current.isValid() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            tapRow(current.row());
            return true;
        }
        if (current.isValid() && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Menu)) {
            longPressRow(current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomerListScreen::tapRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const User customer = m_model->customerAt(row);
    switch (m_model->tap(row, m_picker)) {
    case CustomerListModel::Tap::picked:
        if (RouteNavigator *nav = RouteNavigator::instance())
            if (nav->currentPage() && nav->currentPage() == RoutePage::pageOf(this))
                nav->pop(QVariant::fromValue(customer));
        break;
    case CustomerListModel::Tap::shown:
        if (utils::screenType(this) == ScreenType::mobile) {
            auto *dialog = new CustomerInfoPanel(customer, CustomerInfoPanel::Mode::list, window());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            m_dialog = dialog;
            dialog->showOver();
        }
        break;
    case CustomerListModel::Tap::toggled:
        break;
    }
}

void CustomerListScreen::longPressRow(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        m_model->longPress(row);
}

void CustomerListScreen::refreshMarks()
{
    const int n = int(m_model->marks().size());
    m_marksCount->setText(utils::showCount(n));
    auto *anim = new QPropertyAnimation(m_marksBar, "maximumHeight", m_marksBar);
    anim->setDuration(200);
    anim->setEndValue(n > 0 ? 50 : 0);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    m_fab->setVisible(n == 0);
}

void CustomerListScreen::refreshSide()
{
    const auto &shown = m_model->shownCustomer();
    // The button's place follows the panel's coming and going, once the layout has run.
    QTimer::singleShot(0, this, &CustomerListScreen::placeFab);
    // Another customer in the panel already there: its rows change, nothing is laid out anew.
    if (m_side && shown && utils::screenType(this) != ScreenType::mobile) {
        m_side->details()->setCustomer(*shown);
        return;
    }
    if (m_side)
        m_side->deleteLater();
    m_side = nullptr;
    if (!shown || utils::screenType(this) == ScreenType::mobile)
        return;
    m_side = new CustomerInfoPanelDesktop(*shown);
    m_side->setFixedWidth(360);
    connect(m_side, &CustomerInfoPanelDesktop::deleted, this, [this] { m_model->setShownCustomer(std::nullopt); });
    m_sideHost->addWidget(m_side);
}

void CustomerListScreen::askDeleteMarked()
{
    if (m_model->marks().isEmpty() || m_alert)
        return;
    if (!UserTools::userPermission(this, QStringLiteral("deleteCustomer")))
        return;
    QPointer<CustomerListScreen> self(this);
    auto *alert = new CustomAlert(
        CustomerListModel::deleteQuestion(),
        [self] {
            if (!self)
                return;
            try {
                const int n = self->m_model->deleteMarked();
                UserMessages::showSnack(self, CustomerListModel::deletedMessage(n), SnackType::success);
            } catch (const std::exception &e) {
                ErrorHandler::errorManger(self, e, {.showSnackbar = true, .title = QStringLiteral("خطا در حذف مشتری")});
            }
            if (self->m_alert)
                self->m_alert->closeWith(true);
        },
        {}, nullptr, window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = alert;
    alert->open();
}

bool CustomerListScreen::handleBack()
{
    if (m_model->marks().isEmpty())
        return true;
    m_model->clearMarks();
    return false;
}

void CustomerListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (RoutePage *page = RoutePage::pageOf(this)) {
        if (page->screen() == this) {
            QPointer<CustomerListScreen> self(this);
            page->setWillPop([self] { return !self || self->handleBack(); });
        } else if (auto *back = findChild<QWidget *>(QStringLiteral("screenBack"))) {
            // Shown inside the home screen's panel: the home screen has its own way back.
            back->hide();
        }
    }
    placeFab();
}

void CustomerListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list takes the screen's height (the page around it would give it only its own
    // small wish): below the title, the search and the marks bar.
    m_view->setMinimumHeight(std::max(160, height() - 200));
    placeFab();
    if (m_model->shownCustomer() && !m_side && utils::screenType(this) != ScreenType::mobile)
        refreshSide();
}

// The add button keeps to the window's bottom corner at the end of the line (the left in
// Persian). With the details beside the list that corner is the panel's, so the button
// moves to the foot of the list card, at the card's end: it stands over the list side only
// and never over the details.
void CustomerListScreen::placeFab()
{
    const QSize size = m_fab->sizeHint();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = rtl ? 24 : width() - size.width() - 24;
    if (m_side && m_side->isVisibleTo(this)) {
        const QRect card(m_listCard->mapTo(this, QPoint()), m_listCard->size());
        x = rtl ? card.left() + 16 : card.right() - size.width() - 15;
    }
    m_fab->setGeometry(x, height() - size.height() - 24, size.width(), size.height());
    m_fab->raise();
}
