#include "screens/bill_screen/parts/bill_parts.h"
#include "common/widgets/plain_texts.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/category/category_slider.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "constants/translators.h"
#include "constants/money_rule.h"
#include "constants/utils.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "screens/bill_screen/panels/bill_dialogs.h"
#include "screens/bill_screen/panels/bill_panels.h"
#include "screens/bill_screen/services/bill_lines.h"
#include "screens/bill_screen/services/line_draft.h"
#include "screens/bill_screen/widgets/card_list.h"
#include "services/yurn_boxes.h"
#include "constants/bidi_text.h"

namespace {

const QColor kIndigo(0x39, 0x49, 0xAB);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kPurple(0x5E, 0x35, 0xB1);
const QColor kOrange(0xFB, 0x8C, 0x00);

QString count(double value) { return utils::toPersianDigits(BillLineDraft::plainNumber(value)); }

QLabel *greyLine(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:#9E9E9E"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

} // namespace

// ---------------------------------------------------------------- island

BillIsland::BillIsland(const QString &icon, const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("billIsland"));
    setStyleSheet(QStringLiteral("QFrame#billIsland{background:white;border:1px solid #E0E0E0;border-radius:12px}"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(10, 8, 10, 8);
    auto *head = new QHBoxLayout;
    auto *ic = new QLabel(this);
    ic->setPixmap(KitStyle::icon(icon, QColor(0xED, 0x92, 0x1B), 22).pixmap(22, 22));
    head->addWidget(ic);
    auto *names = new QVBoxLayout;
    m_title = new QLabel(title, this);
    m_title->setStyleSheet(QStringLiteral("font-weight:bold"));
    names->addWidget(m_title);
    m_subtitle = new QLabel(this);
    m_subtitle->setStyleSheet(QStringLiteral("color:#757575;font-size:9pt"));
    names->addWidget(m_subtitle);
    head->addLayout(names, 1);
    m_figure = new QLabel(this);
    m_figure->setObjectName(QStringLiteral("islandFigure"));
    head->addWidget(m_figure);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    m_headerButtons = buttons;
    head->addLayout(buttons);
    m_fold = new QToolButton(this);
    m_fold->setObjectName(QStringLiteral("islandFold"));
    m_fold->setAutoRaise(true);
    connect(m_fold, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    head->addWidget(m_fold);
    col->addLayout(head);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_body);
    setCollapsed(false);
}

void BillIsland::setTitle(const QString &text) { m_title->setText(text); }

void BillIsland::setSubtitle(const QString &text)
{
    m_subtitle->setText(text);
    m_subtitle->setVisible(!text.isEmpty());
}

void BillIsland::setFigure(const QString &text, const QColor &colour)
{
    m_figure->setText(text);
    m_figure->setStyleSheet(QStringLiteral("font-weight:bold;color:%1").arg(colour.name()));
}

void BillIsland::addHeaderButton(QWidget *button) { m_headerButtons->addWidget(button); }

void BillIsland::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    m_body->setVisible(!collapsed);
    m_fold->setIcon(KitStyle::icon(collapsed ? QStringLiteral("down") : QStringLiteral("up"), QColor(0x61, 0x61, 0x61), 18));
    m_fold->setToolTip(collapsed ? QStringLiteral("نمایش") : QStringLiteral("جمع کردن"));
}

// ---------------------------------------------------------------- lines

BillLinesIsland::BillLinesIsland(QWidget *parent) : BillIsland(QStringLiteral("receipt"), QStringLiteral("کالاهای فاکتور"), parent)
{
    setObjectName(QStringLiteral("billIsland"));
    m_refresh = new QPushButton(QStringLiteral("بروزرسانی قیمت‌ها"), this);
    m_refresh->setObjectName(QStringLiteral("refreshPrices"));
    m_refresh->setAutoDefault(false);
    m_refresh->setIcon(KitStyle::icon(QStringLiteral("undo"), QColor(0xED, 0x92, 0x1B), 16));
    connect(m_refresh, &QPushButton::clicked, this, &BillLinesIsland::refreshPrices);
    body()->addWidget(m_refresh, 0, Qt::AlignRight);
    m_empty = greyLine(QStringLiteral("هنوز کالایی به فاکتور اضافه نشده است"), this);
    body()->addWidget(m_empty);
    m_list = new CardList(70, true, this);
    m_list->setObjectName(QStringLiteral("billLines"));
    body()->addWidget(m_list);
    connect(m_list, &CardList::rowActivated, this, &BillLinesIsland::editLine);
    connect(m_list, &CardList::actionClicked, this, [this](int row, int) { emit removeLine(row); });
}

void BillLinesIsland::setLines(const QList<Purchase> &lines, bool showRefresh)
{
    double total = 0;
    QList<CardRow> rows;
    for (int i = 0; i < lines.size(); ++i) {
        const Purchase &p = lines[i];
        // The line's figures, as the bill's summary and its papers add them.
        const MoneyRule::Line f = p.figures();
        total += f.due;
        const bool negative = p.effectivePrice() * p.quantity < 0;
        const QColor colour = negative ? kRed : kIndigo;
        CardRow r;
        r.badge = utils::toPersianDigits(QString::number(i + 1));
        r.title = p.wareName;
        r.subtitle = count(p.quantity) + QLatin1Char(' ') + translators::unitTranslate(this, p.unit) +
                     QStringLiteral(" × ") + MoneyRule::text(f.unitPrice);
        QStringList extra;
        if (p.discount > 0)
            extra << QStringLiteral("تخفیف ") + MoneyRule::text(f.discount);
        if (p.tax > 0)
            extra << QStringLiteral("مالیات ") + MoneyRule::text(f.tax);
        r.detail = extra.join(QStringLiteral("  "));
        r.trailing = MoneyRule::text(f.due);
        r.trailingColor = colour;
        r.strip = colour;
        r.actions = {QStringLiteral("delete")};
        r.actionColors = {kRed};
        rows << r;
    }
    m_list->setRows(rows);
    m_list->setVisible(!lines.isEmpty());
    m_empty->setVisible(lines.isEmpty());
    m_refresh->setVisible(showRefresh && !lines.isEmpty());
    setSubtitle(utils::showCount(lines.size()) + QStringLiteral(" مورد") + utils::listSeparator() + MoneyRule::text(total));
}

// ---------------------------------------------------------------- payments

BillPaymentsIsland::BillPaymentsIsland(QWidget *parent)
    : BillIsland(QStringLiteral("wallet"), QStringLiteral("پرداختی‌های فاکتور"), parent)
{
    m_empty = greyLine(QStringLiteral("پرداختی ثبت نشده است"), this);
    body()->addWidget(m_empty);
    m_list = new CardList(64, true, this);
    m_list->setObjectName(QStringLiteral("billPayments"));
    body()->addWidget(m_list);
    connect(m_list, &CardList::rowActivated, this, &BillPaymentsIsland::editPayment);
    connect(m_list, &CardList::actionClicked, this, [this](int row, int action) {
        if (action == 0)
            emit editPayment(row);
        else
            emit removePayment(row);
    });
}

QString BillPaymentsIsland::methodLabel(const QString &code)
{
    const QString label = PayMethod::eToP(code);
    return label.isEmpty() ? QStringLiteral("پرداخت") : label;
}

QString BillPaymentsIsland::methodIcon(const QString &code)
{
    const QString c = code.toLower();
    if (c.isEmpty())
        return QStringLiteral("wallet");
    if (c.contains(QLatin1String("pos")) || c.contains(QLatin1String("atm")) || c.contains(QStringLiteral("کارتخوان")))
        return QStringLiteral("barcode");
    if (c.contains(QLatin1String("card")) || c.contains(QStringLiteral("کارت")))
        return QStringLiteral("receipt");
    if (c.contains(QLatin1String("cheque")) || c.contains(QStringLiteral("چک")))
        return QStringLiteral("calendar");
    if (c.contains(QLatin1String("discount")) || c.contains(QStringLiteral("تخفیف")))
        return QStringLiteral("star");
    if (c.contains(QLatin1String("cash")) || c.contains(QStringLiteral("نقد")))
        return QStringLiteral("wallet");
    return QStringLiteral("analytics");
}

void BillPaymentsIsland::setPayments(const QList<Payment> &payments)
{
    QList<CardRow> rows;
    for (const Payment &p : payments) {
        CardRow r;
        const QString code = p.method.value_or(QString());
        r.title = methodLabel(code);
        r.subtitle = BillTexts::date(std::optional<DateTime>(p.deliveryDate));
        if (p.chequeSerial && !p.chequeSerial->isEmpty())
            r.detail = QStringLiteral("سریال: ") + *p.chequeSerial;
        else if (p.description)
            r.detail = *p.description;
        r.trailing = BillTexts::money(p.amount);
        r.trailingColor = kIndigo;
        r.actions = {QStringLiteral("edit"), QStringLiteral("delete")};
        r.actionColors = {kIndigo, kRed};
        rows << r;
    }
    m_list->setRows(rows);
    m_list->setVisible(!payments.isEmpty());
    m_empty->setVisible(payments.isEmpty());
    setTitle(QStringLiteral("پرداختی‌های فاکتور (") + utils::toPersianDigits(QString::number(payments.size()))
             + QStringLiteral(")"));
    setSubtitle(QStringLiteral("نقدی، کارتخوان، کارت به کارت، چک و تخفیف"));
    setFigure(BillTexts::money(paymentsTotal(payments)), kIndigo);
}

// ---------------------------------------------------------------- charges

BillExpenseList::BillExpenseList(QWidget *parent)
    : BillIsland(QStringLiteral("analytics"), QStringLiteral("هزینه‌های متفرقه / خدمات"), parent)
{
    setSubtitle(QStringLiteral("حمل، پیک، خدمات و سایر هزینه‌ها"));
    m_add = new QPushButton(KitStyle::icon(QStringLiteral("add"), QColor(0xED, 0x92, 0x1B), 18), QString(), this);
    m_add->setObjectName(QStringLiteral("addCharge"));
    m_add->setToolTip(QStringLiteral("افزودن هزینه متفرقه"));
    m_add->setFlat(true);
    connect(m_add, &QPushButton::clicked, this, &BillExpenseList::addCharge);
    addHeaderButton(m_add);
    m_empty = greyLine(QStringLiteral("هنوز هزینه متفرقه‌ای اضافه نشده است"), this);
    body()->addWidget(m_empty);
    m_list = new CardList(64, true, this);
    m_list->setObjectName(QStringLiteral("billCharges"));
    body()->addWidget(m_list);
    connect(m_list, &CardList::rowActivated, this, &BillExpenseList::editCharge);
    connect(m_list, &CardList::actionClicked, this, [this](int row, int action) {
        if (action == 0)
            emit editCharge(row);
        else
            emit removeCharge(row);
    });
}

void BillExpenseList::setCharges(const QList<ExpenseItem> &charges)
{
    double total = 0;
    QList<CardRow> rows;
    for (const ExpenseItem &e : charges) {
        total += e.signedAmount();
        CardRow r;
        const QColor colour = e.isAddition ? kPurple : kOrange;
        r.badge = e.isAddition ? QStringLiteral("+") : QStringLiteral("−");
        r.title = e.title + utils::listSeparator() + BillTexts::date(std::optional<DateTime>(e.serviceDate));
        const QString d = e.description.value_or(QString()).trimmed();
        r.subtitle = d.isEmpty() ? (e.isAddition ? QStringLiteral("افزایشی") : QStringLiteral("کاهشی")) : d;
        r.trailing = (e.isAddition ? QStringLiteral("+ ") : QStringLiteral("- ")) + MoneyRule::text(e.amount);
        r.trailingColor = colour;
        r.strip = colour;
        r.actions = {QStringLiteral("edit"), QStringLiteral("delete")};
        r.actionColors = {kIndigo, kRed};
        rows << r;
    }
    m_list->setRows(rows);
    m_list->setVisible(!charges.isEmpty());
    m_empty->setVisible(charges.isEmpty());
    setFigure(MoneyRule::text(total), total < 0 ? kRed : QColor(0xED, 0x92, 0x1B));
}

// ---------------------------------------------------------------- picker

namespace {

// A tile: a tap adds, a right click or a long press takes one away.
class PickerTile : public QToolButton {
public:
    PickerTile(std::function<void()> add, std::function<void()> take, QWidget *parent)
        : QToolButton(parent), m_add(std::move(add)), m_take(std::move(take))
    {
        connect(this, &QToolButton::clicked, this, [this] {
            if (m_longPressed) {
                m_longPressed = false;
                return;
            }
            m_add();
        });
        connect(&m_hold, &QTimer::timeout, this, [this] {
            m_longPressed = true;
            m_take();
        });
        m_hold.setSingleShot(true);
        m_hold.setInterval(600);
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        m_take();
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_longPressed = false;
        if (event->button() == Qt::LeftButton)
            m_hold.start();
        QToolButton::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_hold.stop();
        QToolButton::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_add, m_take;
    QTimer m_hold;
    bool m_longPressed = false;
};

} // namespace

BillItemPicker::BillItemPicker(QList<Purchase> *lines, std::function<bool()> isCost, std::function<void()> changed,
                               Look look, QWidget *parent)
    : QFrame(parent), m_lines(lines), m_isCost(std::move(isCost)), m_changed(std::move(changed)), m_look(look)
{
    setObjectName(QStringLiteral("billPicker"));
    setStyleSheet(QStringLiteral("QFrame#billPicker{background:white;border:1px solid #E0E0E0;border-radius:12px}"));
    if (m_look == Look::quickAdd)
        m_sort = QStringLiteral("حروف الفبا");
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(10, 8, 10, 8);
    auto *head = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-weight:bold"));
    names->addWidget(m_title);
    auto *hint = new QLabel(QStringLiteral("برای افزودن کلیک کنید (فشار طولانی برای کاهش)"), this);
    hint->setStyleSheet(QStringLiteral("color:#9E9E9E;font-size:9pt"));
    hint->setWordWrap(true);
    names->addWidget(hint);
    head->addLayout(names, 1);
    auto *images = new QToolButton(this);
    images->setObjectName(QStringLiteral("pickerImages"));
    images->setToolTip(QStringLiteral("نمایش / عدم نمایش تصویر"));
    images->setAutoRaise(true);
    images->setIcon(KitStyle::icon(QStringLiteral("image"), QColor(0x9E, 0x9E, 0x9E), 20));
    connect(images, &QToolButton::clicked, this, [this, images] {
        m_images = !m_images;
        images->setIcon(KitStyle::icon(QStringLiteral("image"), m_images ? QColor(0xED, 0x92, 0x1B) : QColor(0x9E, 0x9E, 0x9E), 20));
        rebuild();
    });
    head->addWidget(images);
    col->addLayout(head);

    auto *toggle = new QHBoxLayout;
    toggle->setSpacing(0);
    const bool quick = m_look == Look::quickAdd;
    m_waresSide = new QPushButton(quick ? QStringLiteral("کالاها (مواد اولیه / انبار)") : QStringLiteral("کالاها (انبار)"), this);
    m_itemsSide = new QPushButton(quick ? QStringLiteral("آیتم‌ها (محصولات منو)") : QStringLiteral("آیتم‌ها (منو)"), this);
    m_waresSide->setObjectName(QStringLiteral("pickerWares"));
    m_itemsSide->setObjectName(QStringLiteral("pickerItems"));
    for (QPushButton *b : {m_waresSide, m_itemsSide}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setFixedHeight(quick ? 40 : 36);
        b->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #ED921B;background:white;padding:0 8px}"
                                        "QPushButton:checked{background:#ED921B;color:white}"
                                        "QPushButton:focus{border:2px solid #1A237E}"));
        toggle->addWidget(b, 1);
    }
    connect(m_waresSide, &QPushButton::clicked, this, [this] { setShowsItems(false); });
    connect(m_itemsSide, &QPushButton::clicked, this, [this] { setShowsItems(true); });
    col->addLayout(toggle);
    m_sliderHost = new QVBoxLayout;
    col->addLayout(m_sliderHost);

    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("pickerSearch"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) { setQuery(t); });
    searchRow->addWidget(m_search, 1);
    m_sortBox = new QComboBox(this);
    m_sortBox->setObjectName(QStringLiteral("pickerSort"));
    m_sortBox->addItems({QStringLiteral("حروف الفبا"), quick ? QStringLiteral("تاریخ ویرایش") : QStringLiteral("تاریخ ثبت")});
    connect(m_sortBox, &QComboBox::currentTextChanged, this, [this](const QString &s) { setSort(s); });
    searchRow->addWidget(m_sortBox);
    col->addLayout(searchRow);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    if (!quick)
        m_scroll->setFixedHeight(220);
    m_grid = new QWidget;
    new FlowLayout(quick ? 10 : 8, quick ? 10 : 8, m_grid);
    m_scroll->setWidget(m_grid);
    col->addWidget(m_scroll, 1);
    m_empty = greyLine(QString(), this);
    col->addWidget(m_empty);
    setShowsItems(false);
}

void BillItemPicker::setLines(QList<Purchase> *lines)
{
    m_lines = lines;
    rebuild();
}

void BillItemPicker::setShowsItems(bool items)
{
    if (m_slider && items == m_items)
        return;
    m_items = items;
    m_category = QStringLiteral("همه");
    m_waresSide->setChecked(!items);
    m_itemsSide->setChecked(items);
    if (m_slider)
        m_slider->deleteLater();
    m_slider = new CategorySlider(!items, this);
    m_slider->setObjectName(QStringLiteral("pickerCategories"));
    connect(m_slider, &CategorySlider::selected, this, [this](const QString &name, bool) { setCategory(name); });
    m_sliderHost->addWidget(m_slider);
    m_title->setText(items ? QStringLiteral("انتخاب آیتم منو") : QStringLiteral("انتخاب سریع کالا"));
    m_search->setPlaceholderText(items ? QStringLiteral("جستوجوی آیتم منو...") : QStringLiteral("جستوجوی کالا..."));
    rebuild();
}

void BillItemPicker::setQuery(const QString &query)
{
    m_query = query;
    if (m_search->text() != query)
        m_search->setText(query);
    rebuild();
}

void BillItemPicker::setSort(const QString &sort)
{
    m_sort = sort;
    rebuild();
}

void BillItemPicker::setCategory(const QString &category)
{
    m_category = category;
    rebuild();
}

QList<BillItemPicker::Tile> BillItemPicker::listing() const
{
    QList<Tile> out;
    const QString q = m_query.trimmed().toLower();
    auto keep = [&](const QString &name, const QString &category) {
        const bool all = m_category == QStringLiteral("همه");
        return (all || m_category == category) && (q.isEmpty() || name.toLower().contains(q));
    };
    if (m_items) {
        if (YurnBoxes::isOpen(YurnBoxes::itemDb))
            for (const auto &i : YurnBoxes::getItem().values())
                if (i && keep(i->itemName, i->category))
                    out.append({i->itemId, i->itemName, i->category, DateTimes::micros(i->createDate), i->imagePath});
    } else if (YurnBoxes::isOpen(YurnBoxes::wareDb)) {
        for (const auto &w : YurnBoxes::getRawWare().values())
            if (w && keep(w->wareName, w->category))
                out.append({w->wareId, w->wareName, w->category, DateTimes::micros(w->createDate), w->imagePath});
    }
    if (m_sort == QStringLiteral("حروف الفبا"))
        std::stable_sort(out.begin(), out.end(), [](const Tile &a, const Tile &b) { return a.name < b.name; });
    else
        std::stable_sort(out.begin(), out.end(), [](const Tile &a, const Tile &b) { return a.created > b.created; });
    return out;
}

QStringList BillItemPicker::tileNames() const
{
    QStringList out;
    for (const Tile &t : m_shown)
        out << t.name;
    return out;
}

void BillItemPicker::tapTile(int index)
{
    if (!m_lines || index < 0 || index >= m_shown.size())
        return;
    const Tile &t = m_shown[index];
    const bool cost = m_isCost ? m_isCost() : false;
    if (m_items) {
        if (auto i = YurnBoxes::getItem().get(t.id.toStdString()))
            BillLines::addOne(*m_lines, *i, cost);
    } else if (auto w = YurnBoxes::getRawWare().get(t.id.toStdString())) {
        BillLines::addOne(*m_lines, *w, cost);
    }
    if (m_changed)
        m_changed();
    rebuild();
}

void BillItemPicker::takeOneFromTile(int index)
{
    if (!m_lines || index < 0 || index >= m_shown.size())
        return;
    if (!BillLines::takeOne(*m_lines, {m_shown[index].id, m_shown[index].name}))
        return;
    if (m_changed)
        m_changed();
    rebuild();
}

void BillItemPicker::editTile(int index)
{
    if (!m_lines || index < 0 || index >= m_shown.size())
        return;
    const int at = BillLines::indexOf(*m_lines, {m_shown[index].id, m_shown[index].name});
    if (at < 0)
        return;
    QPointer<BillItemPicker> self(this);
    const bool cost = m_isCost ? m_isCost() : false;
    auto *panel = new WareToBillPanel((*m_lines)[at], cost, false, [self, at](const Purchase &line) {
        if (!self || !self->m_lines || at >= self->m_lines->size())
            return;
        (*self->m_lines)[at] = line;
        self->rebuild();
        if (self->m_changed)
            self->m_changed();
    }, window());
    panel->showOver();
}

void BillItemPicker::rebuild()
{
    m_shown = listing();
    auto *flow = static_cast<FlowLayout *>(m_grid->layout());
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const bool quick = m_look == Look::quickAdd;
    // Every tile has one width and keeps it when it is picked: the count and the edit mark
    // are drawn inside it, so a second click where the first one went hits the same tile.
    const int tileWidth = quick ? 180 : 160;
    const int markSize = 22;
    for (int i = 0; i < m_shown.size(); ++i) {
        const Tile &t = m_shown[i];
        const double n = m_lines ? BillLines::count(*m_lines, {t.id, t.name}) : 0;
        auto *tile = new PickerTile([this, i] { tapTile(i); }, [this, i] { takeOneFromTile(i); }, m_grid);
        tile->setObjectName(QStringLiteral("pickerTile"));
        tile->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QSize iconSize;
        if (m_images && t.image && QFileInfo::exists(*t.image)) {
            iconSize = quick ? QSize(36, 36) : QSize(34, 34);
            tile->setIcon(QIcon(*t.image));
            tile->setIconSize(iconSize);
        }
        tile->setFixedSize(tileWidth, m_images ? 65 : (quick ? 58 : 56));
        // The side where the edit mark sits is kept free whether it shows or not.
        tile->setStyleSheet((n > 0 ? QStringLiteral("QToolButton#pickerTile{background:#FFE0B2;border:1.5px solid #ED921B;")
                                   : QStringLiteral("QToolButton#pickerTile{background:#FFF8F0;border:1px solid #FFE0B2;"))
                            + QStringLiteral("border-radius:10px;font-weight:bold;padding:4px;padding-left:%1px}"
                                             "QToolButton#pickerTile:focus{border:2px solid #1A237E}")
                                  .arg(markSize + 4));
        tile->ensurePolished();
        const QString countText = n > 0 ? QStringLiteral("  (") + count(n) + QStringLiteral(")") : QString();
        const QFontMetrics fm(tile->font());
        const int room = tileWidth - (markSize + 4) - 4 - 6 - (iconSize.isValid() ? iconSize.width() + 4 : 0)
                         - fm.horizontalAdvance(countText);
        const QString name = fm.elidedText(BidiText::withoutControls(t.name), Qt::ElideRight, qMax(room, 20));
        tile->setText(PlainTexts::buttonText(n > 0 ? BidiText::persianLine(BidiText::isolate(name) + countText) : name));
        if (name != BidiText::withoutControls(t.name))
            tile->setToolTip(BidiText::withoutControls(t.name));
        if (n > 0) {
            auto *edit = new QToolButton(tile);
            edit->setObjectName(QStringLiteral("pickerEdit"));
            edit->setToolTip(QStringLiteral("ویرایش"));
            edit->setAutoRaise(true);
            edit->setIcon(KitStyle::icon(QStringLiteral("edit"), QColor(0xED, 0x92, 0x1B), 16));
            edit->setIconSize(QSize(16, 16));
            edit->setStyleSheet(QStringLiteral("QToolButton{background:white;border:1px solid #FFE0B2;border-radius:6px}"
                                               "QToolButton:focus{border:2px solid #1A237E}"));
            // In the tile's end corner (the left one in a right-to-left window).
            const int x = tile->layoutDirection() == Qt::RightToLeft ? 3 : tileWidth - markSize - 3;
            edit->setGeometry(x, 3, markSize, markSize);
            connect(edit, &QToolButton::clicked, this, [this, i] { editTile(i); });
        }
        flow->addWidget(tile);
    }
    m_empty->setText(m_items ? QStringLiteral("آیتمی یافت نشد") : QStringLiteral("کالایی یافت نشد"));
    m_empty->setVisible(m_shown.isEmpty());
    m_scroll->setVisible(!m_shown.isEmpty());
}
