/*
 * Lays out a record's details from a ready-made InfoPanelContent, without touching the box itself.
 * Everything is built once in the constructor, so a changed record needs a new body. The header,
 * price strip, figures and buttons keep their places while the rows and price history scroll
 * between them. What was really shown is noted in m_rows and m_statTexts, and the two buttons only
 * emit signals for the owner to act on.
 */
#include "screens/items_screen/panels/info_panel_parts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/category/list_icons.h"
#include "common/widgets/flow_layout.h"
#include "constants/error_handler.h"
#include "screens/items_screen/widgets/item_price_widget.h"
#include "screens/items_screen/widgets/list_pictures.h"
#include "screens/items_screen/widgets/price_history_widget.h"

namespace {

// The header: the picture (or the fallback) with a white fade and the title at its foot.
class PanelHeader : public QWidget {
public:
    PanelHeader(const std::optional<QString> &path, const QString &title, bool ware, bool compact,
                const QString &errorTitle, QWidget *parent)
        : QWidget(parent), m_title(title), m_ware(ware)
    {
        setObjectName(QStringLiteral("panelHeader"));
        setFixedHeight(compact ? 140 : 190);
        // A missing file is reported here, once for each header, and not in paintEvent, which
        // would repeat the report at every repaint. The path is kept all the same; painting then
        // falls back to the icon.
        if (path && !path->isEmpty()) {
            m_path = *path;
            if (!QFileInfo::exists(m_path))
                ErrorHandler::errorManger(this, QStringLiteral("file not found: ") + m_path,
                                          {.route = QStringLiteral("PanelHeader"), .title = errorTitle});
        }
    }

protected:
    // Paints in layers, from back to front: picture or icon, white fade, title. The fade must come
    // after the picture and before the text, or the dark title would be hard to read on a dark
    // photo.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // The shape reaches 16 pixels below the widget, more than the radius of 14, so only the
        // top corners look round. At height 140 it ends at 156 and its lower curves start at 142,
        // out of sight.
        clip.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 16), 14, 14);
        p.setClipPath(clip);
        const QPixmap pm = m_path.isEmpty() ? QPixmap() : ListPictures::loadFile(m_path, size());
        // Covers both no path and a file that couldn't be loaded.
        if (pm.isNull()) {
            p.fillRect(rect(), QColor(0xED, 0x92, 0x1B, 0x26));
            const QPixmap icon = ListIcons::pixmap(m_ware ? QStringLiteral("box") : QStringLiteral("drink"),
                                                   QColor(0xED, 0x92, 0x1B), height() / 2);
            // Moved up 10 pixels from the centre to leave room for the title at the foot.
            p.drawPixmap((width() - icon.width()) / 2, (height() - icon.height()) / 2 - 10, icon);
        } else {
            p.drawPixmap(0, 0, pm);
        }
        // Runs from clear at 40% of the height to nearly opaque white at the bottom: in a header
        // 190 high it starts at 76 and covers the last 114 pixels.
        QLinearGradient fade(0, height() * 0.4, 0, height());
        fade.setColorAt(0, QColor(255, 255, 255, 0));
        fade.setColorAt(1, QColor(255, 255, 255, 245));
        p.fillRect(QRectF(0, height() * 0.4, width(), height() * 0.6), fade);
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(15);
        const QRectF box(14, height() - 40, width() - 28, 32);
        const int advance = QFontMetrics(f).horizontalAdvance(m_title);
        // Shrinks a long title to fit on one line, but not below 8 points. With 300 pixels of
        // room, a title 400 wide gets 15 * 300 / 400 = 11.25 points; one 600 wide would get 7.5
        // and is held at 8, so its ends may be cut.
        if (advance > box.width())
            f.setPointSizeF(qMax(8.0, 15.0 * box.width() / advance));
        p.setFont(f);
        p.setPen(QColor(0x21, 0x21, 0x21));
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, m_title);
    }

private:
    QString m_path;
    QString m_title;
    bool m_ware;
};

// The chips wrap onto further lines as the width requires; the "#" is added for display and isn't
// part of the tag.
QWidget *tagChips(const QStringList &tags, QWidget *parent)
{
    auto *host = new QWidget(parent);
    auto *flow = new FlowLayout(4, 4, host);
    for (const QString &t : tags) {
        auto *chip = new QLabel(QStringLiteral("#") + t, host);
        chip->setStyleSheet(QStringLiteral("background:rgba(0,137,123,30);color:#00695C;border-radius:8px;padding:1px 7px;"
                                           "font-size:11px;"));
        flow->addWidget(chip);
    }
    return host;
}

} // namespace

InfoPanelBody::InfoPanelBody(const InfoPanelContent &c, bool compact, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("infoPanelBody"));
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PanelHeader(c.picturePath, c.title, c.isWare, compact, c.imageErrorTitle, this));

    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("priceStrip"));
    // The id selector keeps the background on the strip itself; a bare rule would also apply to
    // the labels inside it.
    strip->setStyleSheet(QStringLiteral("#priceStrip{background:rgba(0,137,123,16);}"));
    auto *stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(14, 8, 14, 8);
    auto *priceRow = new QHBoxLayout;
    auto *caption = new QLabel(c.priceCaption, strip);
    caption->setStyleSheet(QStringLiteral("color:#616161;"));
    priceRow->addWidget(caption);
    priceRow->addStretch();
    priceRow->addWidget(new ItemPriceWidget(c.priceItem, 15, ItemPriceWidget::defaultColor, false, strip));
    stripColumn->addLayout(priceRow);
    // Both a missing tag list and an empty one leave the strip with the price row alone.
    if (c.tags && !c.tags->isEmpty())
        stripColumn->addWidget(tagChips(*c.tags, strip));
    column->addWidget(strip);

    // The figures belong to the compact form only. The row also appears when the price view is its
    // single entry, but isn't added when there would be nothing in it.
    if (compact && (c.withPriceStat || !c.stats.isEmpty())) {
        auto *stats = new QHBoxLayout;
        stats->setContentsMargins(10, 8, 10, 8);
        if (c.withPriceStat) {
            auto *box = new QVBoxLayout;
            auto *label = new QLabel(QStringLiteral("قیمت"), this);
            label->setStyleSheet(QStringLiteral("color:#9E9E9E;font-size:10px;"));
            box->addWidget(label, 0, Qt::AlignHCenter);
            box->addWidget(new ItemPriceWidget(c.priceItem, 12, ItemPriceWidget::defaultColor, true, this));
            // Equal stretch gives each figure the same share of the width.
            stats->addLayout(box, 1);
        }
        for (const StatFigure &s : c.stats) {
            auto *box = new QVBoxLayout;
            auto *label = new QLabel(s.label, this);
            label->setStyleSheet(QStringLiteral("color:#9E9E9E;font-size:10px;"));
            auto *value = new QLabel(s.value, this);
            value->setObjectName(QStringLiteral("statValue"));
            value->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;font-size:12px;").arg(s.color.name()));
            box->addWidget(label, 0, Qt::AlignHCenter);
            box->addWidget(value, 0, Qt::AlignHCenter);
            stats->addLayout(box, 1);
            // Kept as "label:value" in display order; the price view is a widget of its own and
            // isn't in this list.
            m_statTexts << s.label + QLatin1Char(':') + s.value;
        }
        column->addLayout(stats);
    }

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(14, 8, 14, 8);
    rows->setSpacing(6);
    const int labelWidth = c.isWare ? 110 : 100;
    for (const ItemTexts::InfoRow &r : c.rows) {
        if (r.value.trimmed().isEmpty())
            continue; // a row without value shows nothing
        // Noted only after the empty check, so shownRows() matches the screen: rows with the
        // values "12", "  " and "red" leave two entries.
        m_rows.append(r);
        auto *line = new QHBoxLayout;
        auto *label = new QLabel(r.label, content);
        label->setFixedWidth(labelWidth);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color:#757575;font-size:11px;"));
        line->addWidget(label, 0, Qt::AlignTop);
        auto *dot = new QLabel(QStringLiteral("•"), content);
        dot->setStyleSheet(QStringLiteral("color:#ED921B;"));
        line->addWidget(dot, 0, Qt::AlignTop);
        auto *value = new QLabel(r.value, content);
        value->setWordWrap(true);
        // In a right-to-left layout Qt mirrors AlignRight to the left edge; AlignAbsolute turns
        // that off and keeps the value at the real right.
        value->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(value, 1);
        rows->addLayout(line);
    }
    // Without history no widget is made, and history() returns null.
    if (!c.history.isEmpty()) {
        m_history = new PriceHistoryWidget(c.history, content);
        rows->addWidget(m_history);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    rows->addStretch();
    scroll->setWidget(content);
    // The only part of the column with stretch: it gets the extra height, and the buttons stay at
    // the bottom.
    column->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(12, 8, 12, 12);
    m_delete = new QPushButton(ListIcons::icon(QStringLiteral("delete"), QColor(0xE5, 0x39, 0x35), 18), QStringLiteral("حذف"), this);
    m_delete->setObjectName(QStringLiteral("panelDelete"));
    m_delete->setMinimumHeight(40);
    m_delete->setStyleSheet(QStringLiteral("QPushButton{text-align:center;padding:0 12px;background:rgba(229,57,53,20);color:#E53935;border:1px solid #E53935;"
                                           "border-radius:10px;}QPushButton:focus{border:2px solid #B71C1C;}"));
    m_edit = new QPushButton(ListIcons::icon(QStringLiteral("edit"), Qt::white, 18), QStringLiteral("ویرایش"), this);
    m_edit->setObjectName(QStringLiteral("panelEdit"));
    m_edit->setMinimumHeight(40);
    m_edit->setStyleSheet(QStringLiteral("QPushButton{text-align:center;padding:0 12px;background:#ED921B;color:white;border:none;border-radius:10px;}"
                                         "QPushButton:focus{border:2px solid #543000;}"));
    // Apart, each with its icon and label together in its middle, never on its edge.
    actions->setSpacing(10);
    actions->addWidget(m_delete, 1);
    actions->addWidget(m_edit, 1);
    column->addLayout(actions);
    // The clicks are passed on as signals; permission, confirmation and the record's id are the
    // owner's concern.
    connect(m_delete, &QPushButton::clicked, this, &InfoPanelBody::deleteRequested);
    connect(m_edit, &QPushButton::clicked, this, &InfoPanelBody::editRequested);
}
