#include "screens/bill_screen/bill_list_screen.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/pdf/invoice_figures.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_search_bar.h"
#include "common/widgets/editor_page.h"
#include "common/widgets/empty_holder.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "constants/money_rule.h"
#include "constants/translators.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "models/bill.h"
#include "screens/bill_screen/panels/bill_panels.h"
#include "screens/bill_screen/services/bill_list_logic.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "screens/bill_screen/widgets/card_list.h"
#include "screens/home_screen/services/box_watcher.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "providers/value_provider.h"
#include "services/yurn_boxes.h"

namespace {

const QColor kOrange(0xFB, 0x8C, 0x00);
const QColor kAmber(0xFF, 0xB3, 0x00);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kIndigo(0x39, 0x49, 0xAB);

QColor statusColour(const BillListRow &b)
{
    return b.preBill ? kAmber : BillTexts::balanceColour(b.balance());
}

QPushButton *chip(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton{border:1px solid #E0E0E0;border-radius:12px;padding:3px 10px;background:white}"
        "QPushButton:checked{background:#ED921B;color:white;border-color:#ED921B}"
        "QPushButton:focus{border:2px solid #1A237E}"));
    return b;
}

} // namespace

BillListScreen::BillListScreen(QWidget *parent) : QWidget(parent), m_sort(BillListLogic::sortLabels().first())
{
    setObjectName(QStringLiteral("billListScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("billListHeader"));
    header->setStyleSheet(QStringLiteral("QWidget#billListHeader{background:#FFF3E0;border-radius:12px}"));
    auto *hc = new QVBoxLayout(header);
    // The way back of its own page, as Escape; hidden in the home screen's panel.
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(makeScreenBackArrow(this, QColor(0x42, 0x42, 0x42)));
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("billListTitle"));
    m_title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14pt"));
    titleRow->addWidget(m_title, 1);
    hc->addLayout(titleRow);
    auto *sub = new QLabel(QStringLiteral("مدیریت سریع فروش، خرید و پیش‌فاکتورها"), header);
    sub->setStyleSheet(QStringLiteral("color:#757575"));
    hc->addWidget(sub);
    CustomSearchBar::Options so;
    so.hint = QStringLiteral("جستوجوی نام یا شماره فاکتور");
    so.sortList = BillListLogic::sortLabels();
    so.translatedSortList = BillListLogic::sortLabels();
    so.selectedSort = m_sort;
    so.onChange = [this](const QString &t) { setSearch(t); };
    so.onSort = [this](const QString &s) {
        if (m_searchBar)
            m_searchBar->lineEdit()->clearFocus();
        setSort(s);
    };
    m_searchBar = nullptr;
    m_searchBar = new CustomSearchBar(so, header);
    // the bar gives up width on narrow windows instead of widening the window
    m_searchBar->setSizePolicy(QSizePolicy::Ignored, m_searchBar->sizePolicy().verticalPolicy());
    m_searchBar->setMinimumWidth(200);
    hc->addWidget(m_searchBar);
    root->addWidget(header);

    // figures
    auto *figScroll = new QScrollArea(this);
    figScroll->setFrameShape(QFrame::NoFrame);
    figScroll->setWidgetResizable(true);
    figScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    figScroll->setFixedHeight(78);
    auto *figRow = new QWidget;
    auto *fr = new QHBoxLayout(figRow);
    fr->setContentsMargins(0, 4, 0, 4);
    const QList<std::pair<QString, QColor>> figs = {{QStringLiteral("فاکتور قطعی"), kOrange},
                                                     {QStringLiteral("پیش‌فاکتور"), kAmber},
                                                     {QStringLiteral("مانده قطعی"), kRed}};
    for (int i = 0; i < figs.size(); ++i) {
        auto *card = new QFrame(figRow);
        // 150 wide where there is room; a narrow window shares its width among the three.
        card->setMinimumWidth(100);
        card->setMaximumWidth(150);
        card->setSizePolicy(QSizePolicy::Expanding, card->sizePolicy().verticalPolicy());
        card->setObjectName(QStringLiteral("statCard"));
        card->setStyleSheet(QStringLiteral("QFrame#statCard{background:white;border:1px solid #EEEEEE;border-radius:10px}"));
        auto *cc = new QVBoxLayout(card);
        cc->setContentsMargins(8, 4, 8, 4);
        auto *l = new QLabel(figs[i].first, card);
        l->setStyleSheet(QStringLiteral("color:#616161"));
        cc->addWidget(l);
        auto *v = new QLabel(card);
        v->setObjectName(QStringLiteral("figure%1").arg(i));
        v->setStyleSheet(QStringLiteral("font-weight:bold;font-size:12pt;color:%1").arg(figs[i].second.name()));
        cc->addWidget(v);
        m_figures << v;
        fr->addWidget(card);
    }
    fr->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    figScroll->setWidget(figRow);
    root->addWidget(figScroll);

    // filters
    auto *filters = new QWidget(this);
    auto *flow = new FlowLayout(6, 6, filters);
    flow->addWidget(new QLabel(QStringLiteral("نوع فاکتور:"), filters));
    for (const QString &t : BillType::namesList()) {
        auto *c = chip(translators::billTypeTranslate(this, t), filters);
        c->setObjectName(QStringLiteral("typeChip_") + t);
        connect(c, &QPushButton::clicked, this, [this, t] { setBillType(t); });
        m_typeChips << c;
        flow->addWidget(c);
    }
    flow->addWidget(new QLabel(QStringLiteral("نمایش:"), filters));
    const QStringList views = BillListLogic::viewLabels();
    for (int i = 0; i < views.size(); ++i) {
        auto *c = chip(views[i], filters);
        c->setObjectName(QStringLiteral("viewChip%1").arg(i));
        connect(c, &QPushButton::clicked, this, [this, i] { setViewFilter(i); });
        m_viewChips << c;
        flow->addWidget(c);
    }
    root->addWidget(filters);

    auto *body = new QHBoxLayout;
    auto *listColumn = new QWidget(this);
    auto *lc = new QVBoxLayout(listColumn);
    lc->setContentsMargins(0, 0, 0, 0);
    m_list = new CardList(86, false, listColumn);
    m_list->setObjectName(QStringLiteral("billList"));
    m_list->setMaximumWidth(600);
    lc->addWidget(m_list, 1);
    m_empty = new EmptyHolder(QStringLiteral("فاکتوری با این مشخصات پیدا نشد"), QStringLiteral("receipt"), {}, listColumn);
    lc->addWidget(m_empty, 1);
    body->addWidget(listColumn, 6);
    m_side = new QWidget(this);
    m_sideLayout = new QVBoxLayout(m_side);
    m_sideLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_side, 4);
    root->addLayout(body, 1);

    connect(m_list, &CardList::rowActivated, this, &BillListScreen::tapRow);
    connect(m_list, &CardList::actionClicked, this, &BillListScreen::rowAction);

    CustomFloatActionButton::Options fab;
    fab.label = QStringLiteral("فاکتور جدید");
    fab.tooltip = QStringLiteral("فاکتور جدید");
    auto *add = new CustomFloatActionButton([this] { openNewBill(); }, fab, this);
    add->setObjectName(QStringLiteral("newBill"));

    m_watcher = new BoxWatcher(this);
    if (YurnBoxes::isOpen(YurnBoxes::billDb))
        m_watcher->watch(YurnBoxes::getBills());
    connect(m_watcher, &BoxWatcher::changed, this, &BillListScreen::rebuild);
    // The invert box of the sort menu turns the list around.
    connect(&AppProviders::value(), &ValueProvider::changed, this, &BillListScreen::rebuild);
    // The figures are in the shop's currency: a change of it shows at once.
    connect(&AppProviders::user(), &UserProvider::changed, this, &BillListScreen::rebuild);
    rebuild();
}

bool BillListScreen::isWide() const { return utils::screenType(double(width())) == ScreenType::desktop; }

void BillListScreen::setBillType(const QString &type)
{
    m_type = type;
    m_selected.reset();
    m_unfolded.reset();
    m_view = 0;
    rebuild();
}

void BillListScreen::setViewFilter(int view)
{
    m_view = view;
    rebuild();
}

void BillListScreen::setSearch(const QString &text)
{
    m_search = text;
    rebuild();
}

void BillListScreen::setSort(const QString &sort)
{
    m_sort = sort;
    rebuild();
}

QStringList BillListScreen::figureTexts() const
{
    QStringList out;
    for (const QLabel *l : m_figures)
        out << l->text();
    return out;
}

void BillListScreen::refreshChips()
{
    const QStringList types = BillType::namesList();
    for (int i = 0; i < m_typeChips.size(); ++i)
        m_typeChips[i]->setChecked(types.value(i) == m_type);
    for (int i = 0; i < m_viewChips.size(); ++i)
        m_viewChips[i]->setChecked(i == m_view);
}

void BillListScreen::rebuild()
{
    m_title->setText(QStringLiteral("فاکتورهای ") + translators::billTypeTranslate(this, m_type));
    refreshChips();
    const auto typeList = BillListLogic::typeList(BillListIndex::shared().refresh(), m_type);
    const auto f = BillListLogic::figures(typeList);
    m_figures[0]->setText(utils::showCount(f.finals));
    m_figures[1]->setText(utils::showCount(f.preBills));
    m_figures[2]->setText(MoneyRule::text(f.finalBalance));
    m_figures[2]->setStyleSheet(QStringLiteral("font-weight:bold;font-size:12pt;color:%1")
                                    .arg(BillTexts::balanceColour(f.finalBalance).name()));
    m_shown = BillListLogic::shown(typeList, m_search, m_sort, m_view);
    if (AppProviders::value().invertSort())
        std::reverse(m_shown.begin(), m_shown.end());
    showRows();
    m_list->setVisible(!m_shown.empty());
    m_empty->setVisible(m_shown.empty());

    refreshPanel(typeList);
}

void BillListScreen::showRows()
{
    const bool wide = isWide();
    m_lastWide = wide;
    // On wide windows no tile unfolds: every row is as high as the others, measured once.
    m_list->setUniformItemSizes(wide);
    // On narrow ones only the unfolded tile differs from the others.
    m_list->setRowSource(
        int(m_shown.size()), [this, wide](int i) { return cardRow(*m_shown[std::size_t(i)], wide); },
        [this, wide](int i) { return wide || !m_unfolded || m_shown[std::size_t(i)]->billId != *m_unfolded; });
}

CardRow BillListScreen::cardRow(const BillListRow &bill, bool wide) const
{
    CardRow r;
    const QColor status = statusColour(bill);
    const QColor accent = BillTexts::accent(bill.returned, bill.preBill, status);
    r.title = bill.customerName.trimmed();
    r.subtitle = bill.description.trimmed();
    r.icon = bill.preBill ? QStringLiteral("sort") : QStringLiteral("receipt");
    r.trailing = QStringLiteral("#") + utils::toPersianDigits(QString::number(bill.billNumber.value_or(0)));
    r.trailingTop = QStringLiteral("مانده: ") + MoneyRule::text(bill.balance());
    r.trailingColor = status;
    r.strip = accent;
    if (bill.preBill)
        r.chips << QStringLiteral("پیش‌فاکتور");
    const QString kind = translators::billTypeTranslate(this, bill.type) + (bill.returned ? QStringLiteral(" برگشتی") : QString());
    r.chips << kind;
    r.selected = m_selected && *m_selected == bill.billId;
    if (!wide) {
        const bool open = m_unfolded && *m_unfolded == bill.billId;
        // The unfolded tile's details are the bill's own: read for it alone.
        const std::shared_ptr<Bill> whole = open ? BillListIndex::billOf(bill.key) : nullptr;
        if (whole) {
            const Bill &b = *whole;
            const InvoiceFigures figures(b, InvoiceFigures::Listing::asStored, QString());
            r.pills = {QStringLiteral("ایجاد: ") + BillTexts::date(std::optional<DateTime>(b.billDate)),
                       QStringLiteral("اصلاح: ") + BillTexts::date(b.modifiedDate),
                       utils::showCount(b.purchases.size()) + QStringLiteral(" کالا") + utils::listSeparator() + kind
                           + QLatin1Char(' ') + MoneyRule::text(figures.purchases),
                       QStringLiteral("پرداخت: ") + MoneyRule::text(figures.paid)};
            if (figures.rounding != 0)
                r.pills << QStringLiteral("گرد کردن: ") + MoneyRule::text(figures.rounding);
            if (b.dueDate)
                r.pills << BillTexts::date(b.dueDate);
            r.actions = {QStringLiteral("edit"), QStringLiteral("receipt"), QStringLiteral("delete")};
            r.actionLabels = {QStringLiteral("ویرایش"), QStringLiteral("پی دی اف"), QStringLiteral("حذف")};
            r.actionColors = {kIndigo, kOrange, kRed};
            r.footer = QStringLiteral("بستن عملیات");
        } else {
            r.footer = QStringLiteral("مشاهده عملیات");
        }
    }
    return r;
}

void BillListScreen::refreshPanel(const BillListIndex::Rows &typeList)
{
    // the details panel, on wide windows, for the selected bill
    const bool wide = isWide();
    if (m_panel) {
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    std::shared_ptr<Bill> selected;
    if (m_selected && wide)
        for (const auto &b : typeList)
            if (b->billId == *m_selected)
                selected = BillListIndex::billOf(b->key);
    if (selected) {
        m_panel = new BillInfoPanelDesktop(*selected, [this] {
            m_selected.reset();
            rebuild();
        }, m_side);
        m_sideLayout->addWidget(m_panel);
    }
    m_side->setVisible(m_panel != nullptr);
}

void BillListScreen::tapRow(int row)
{
    if (row < 0 || row >= int(m_shown.size()))
        return;
    const QString id = m_shown[row]->billId;
    const bool wide = isWide();
    const std::optional<QString> before = wide ? m_selected : m_unfolded;
    if (wide) {
        m_selected = id;
    } else {
        m_unfolded = (m_unfolded && *m_unfolded == id) ? std::nullopt : std::optional<QString>(id);
    }
    // Only the rows that change are drawn again: the one left and the one tapped.
    for (int i = 0; i < int(m_shown.size()); ++i) {
        const QString &at = m_shown[std::size_t(i)]->billId;
        if (at == id || (before && at == *before))
            m_list->setRow(i, cardRow(*m_shown[std::size_t(i)], wide));
    }
    if (wide)
        refreshPanel(m_shown);
}

void BillListScreen::rowAction(int row, int action)
{
    if (row < 0 || row >= int(m_shown.size()))
        return;
    const std::shared_ptr<Bill> stored = BillListIndex::billOf(m_shown[std::size_t(row)]->key);
    if (!stored)
        return;
    const Bill bill = *stored;
    if (action == 0) {
        QVariantMap args;
        args.insert(QStringLiteral("oldBill"), QVariant::fromValue(bill));
        utils::goTo(this, QStringLiteral("/AddBill"), args);
    } else if (action == 1) {
        auto *panel = new BillPrintPanel(bill, window());
        panel->showOver();
    } else if (action == 2) {
        BillDeletion::run(this, bill);
    }
}

void BillListScreen::openNewBill()
{
    QVariantMap args;
    args.insert(QStringLiteral("type"), m_type);
    utils::goTo(this, QStringLiteral("/AddBill"), args);
}

void BillListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (auto *fab = findChild<CustomFloatActionButton *>(QStringLiteral("newBill"))) {
        fab->adjustSize();
        fab->move(16, height() - fab->height() - 16);
        fab->raise();
    }
    // The tiles are made again only when the window crossed into the other layout.
    if (m_lastWide && isWide() != *m_lastWide) {
        showRows();
        refreshPanel(m_shown);
    }
}
