/*
 * Builds a frameless right-to-left sheet of choices and the two square buttons that open it. Each
 * click makes a new sheet with the button as parent; the sheet deletes itself when closed, and the
 * button's QPointer then turns null. The chosen row travels through the chosen signal to the
 * callback given to the button. The buttons do not take over the choice themselves: the owner has
 * to call setCurrent, or the next sheet still marks the old value.
 */
#include "screens/items_screen/widgets/list_sheets.h"
#include "common/widgets/plain_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/category/list_icons.h"

namespace {
const QString squareStyle = QStringLiteral(
    "QToolButton{background:rgba(255,255,255,56);border:1px solid rgba(255,255,255,60);border-radius:10px;}"
    "QToolButton:focus{border:2px solid white;}QToolButton:hover{background:rgba(255,255,255,90);}");
}

ChoiceSheet::ChoiceSheet(const QString &heading, const QList<Choice> &choices, const QString &current, bool checkMark,
                         QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("choiceSheet"));
    // The sheet is gone soon after it closes, so whoever keeps a pointer to it needs a guarded one
    // such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setStyleSheet(QStringLiteral("#choiceSheet{background:white;border-top-left-radius:18px;border-top-right-radius:18px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(8);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background:#BDBDBD;border-radius:2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("sheetHeading"));
    title->setStyleSheet(QStringLiteral("color:#757575;font-size:13px;"));
    column->addWidget(title);
    for (const Choice &c : choices) {
        // Choices are matched by value; when none equals the current one, no row is marked or
        // focused, as with a SortButton whose setCurrent was not called yet.
        const bool on = c.value == current;
        auto *row = new QPushButton(this);
        row->setObjectName(QStringLiteral("sheetRow"));
        row->setProperty("choice", c.value);
        row->setProperty("current", on);
        row->setText(PlainTexts::buttonText(on && checkMark ? c.text + QStringLiteral("   ✓") : c.text));
        const QString icon = c.icon.isEmpty() ? (on ? QStringLiteral("radio_on") : QStringLiteral("radio_off")) : c.icon;
        row->setIcon(ListIcons::icon(icon, on ? QColor(0xED, 0x92, 0x1B) : QColor(0x75, 0x75, 0x75), 20));
        row->setMinimumHeight(44);
        // "text-align" follows the reading direction: "left" is the start of a
        // right-to-left row, so each choice reads from the right edge.
        row->setStyleSheet(on ? QStringLiteral("QPushButton{text-align:left;padding:0 12px;background:rgba(237,146,27,30);"
                                               "border:1px solid rgba(237,146,27,120);border-radius:10px;color:#ED921B;"
                                               "font-weight:600;}QPushButton:focus{border:2px solid #ED921B;}")
                              : QStringLiteral("QPushButton{text-align:left;padding:0 12px;background:white;border:none;"
                                               "border-radius:10px;color:#212121;}QPushButton:hover{background:#F5F5F5;}"
                                               "QPushButton:focus{border:2px solid #ED921B;}"));
        // The value is captured by copy because the list of choices may be a temporary that ends
        // with the constructor call. The signal goes out before close, while the sheet is still
        // open.
        connect(row, &QPushButton::clicked, this, [this, value = c.value] {
            emit chosen(value);
            close();
        });
        column->addWidget(row);
        m_rows.append(row);
        // Keyboard use then starts at the current choice.
        if (on)
            row->setFocus();
    }
}

void ChoiceSheet::openAtBottom()
{
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window) {
        // The sheet is at most 480 wide and centred: in a window 1000 wide whose left edge is at
        // 100, it starts at 100 + 260 = 360.
        const int width = qMin(window->width(), 480);
        setFixedWidth(width);
        // The width is fixed first, since the height follows from it, and the move below needs the
        // final height to set the sheet on the window's bottom edge.
        adjustSize();
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        move(origin.x() + (window->width() - width) / 2, origin.y() + window->height() - height());
    }
    // This returns at once; the answer comes later through the chosen signal. Without a parent the
    // sheet opens unplaced.
    open();
}

SortButton::SortButton(const QStringList &options, std::function<void(const QString &)> onChange, QWidget *parent)
    : QToolButton(parent), m_options(options), m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("sortButton"));
    setFixedSize(38, 38);
    setIcon(ListIcons::icon(QStringLiteral("sort"), Qt::white, 20));
    setToolTip(QStringLiteral("ترتیب نمایش"));
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(squareStyle);
    // The choices and the mark are read at the click, so a setCurrent made since the last opening
    // counts. Value and text are the same string here, and the empty icon gives radio icons.
    connect(this, &QToolButton::clicked, this, [this] {
        QList<ChoiceSheet::Choice> choices;
        for (const QString &o : m_options)
            choices.append({o, o, QString()});
        m_sheet = new ChoiceSheet(QStringLiteral("ترتیب نمایش"), choices, m_current, false, this);
        connect(m_sheet, &ChoiceSheet::chosen, this, [this](const QString &v) {
            if (m_onChange)
                m_onChange(v);
        });
        m_sheet->openAtBottom();
    });
}

ViewModeButton::ViewModeButton(std::function<void(ListViewMode)> onChange, QWidget *parent)
    : QToolButton(parent), m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("viewModeButton"));
    setFixedSize(38, 38);
    setToolTip(QStringLiteral("حالت نمایش لیست"));
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(squareStyle);
    setCurrent(ListViewMode::list);
    connect(this, &QToolButton::clicked, this, [this] {
        const QString current = m_current == ListViewMode::grid ? QStringLiteral("grid") : QStringLiteral("list");
        m_sheet = new ChoiceSheet(QStringLiteral("حالت نمایش لیست"),
                                  {{QStringLiteral("grid"), QStringLiteral("نمایش شبکه\u200cای (کارت)"), QStringLiteral("grid")},
                                   {QStringLiteral("list"), QStringLiteral("نمایش خطی (لیست)"), QStringLiteral("list")}},
                                  current, true, this);
        connect(m_sheet, &ChoiceSheet::chosen, this, [this](const QString &v) {
            // The mode travels through the sheet as a string; any value other than "grid" comes
            // back as list.
            if (m_onChange)
                m_onChange(v == QLatin1String("grid") ? ListViewMode::grid : ListViewMode::list);
        });
        m_sheet->openAtBottom();
    });
}

// Changes the value and the icon but does not call m_onChange, so the callback can call it without
// starting a loop.
void ViewModeButton::setCurrent(ListViewMode mode)
{
    m_current = mode;
    setIcon(ListIcons::icon(mode == ListViewMode::grid ? QStringLiteral("grid") : QStringLiteral("list"), Qt::white, 20));
}
