/*
 * Shows the stored error records as tiles, with buttons to export and to clear them. The
 * constructor builds the frame, hooks the box watcher to rebuild and fills the list once; from
 * then on each changed signal empties the layout and makes the tiles anew. A tap on a tile opens
 * bugDetailPanel on a copy of its record. Long messages are shortened in the tiles by
 * ClampedLabel, while the details dialog holds the whole error text. Exporting is asynchronous:
 * share goes on in a callback once a folder was chosen.
 */
#include "screens/side_bar/bug_screen/bug_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "screens/home_screen/widgets/layout_tools.h"
#include "common/time/jalali_tools.h"
#include "common/widgets/action_button.h"
#include "common/widgets/app_icon.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/dynamic_button.h"
#include "common/widgets/empty_holder.h"
#include "constants/error_handler.h"
#include "constants/error_list.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "models/bug.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "services/yurn_boxes.h"

namespace {

// Date and hour must both come from this converted moment. A record of 22:00 UTC, seen in a zone
// of +3:30, belongs to 01:30 of the next day; taking the date before converting would show the
// wrong day.
QDateTime localMoment(const Bug &bug) { return DateTimes::toQDateTime(bug.bugDate).toLocalTime(); }

QString digitsDate(const Bug &bug) { return utils::toPersianDigits(JalaliTools::formatDigits(localMoment(bug).date())); }

QString plainTime(const Bug &bug) { return JalaliTools::showHour(localMoment(bug).time()); }

// A text shown on at most `lines` lines of the label's width: long words break anywhere,
// and a text that does not fit ends in "…" instead of being cut off.
class ClampedLabel : public QLabel {
public:
    ClampedLabel(const QString &text, int lines) : m_full(text), m_lines(lines)
    {
        setWordWrap(true);
        // The width is left wholly to the layout; a width hint taken from the text would let a
        // long message push the column wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Room for all permitted lines is reserved even when the text is shorter: with a line
        // spacing of 16 px and two lines this is 34 px.
        setMinimumHeight(fontMetrics().lineSpacing() * m_lines + 2);
        setToolTip(text);
        refit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        refit();
    }

private:
    // Lays the full text out at the present width, keeps the lines before the last permitted one
    // as they break, and squeezes the remainder into that last line. For two lines and a text of
    // 100 characters whose first line takes 40, rest becomes 40 and the other 60 are elided to one
    // line. It starts from m_full each time, so a wider label gets back what a narrower one had
    // hidden.
    void refit()
    {
        // The floor of 40 px keeps a label with little or no width from breaking the text at
        // almost each letter.
        const int width = std::max(40, contentsRect().width());
        QTextLayout layout(m_full, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList shown;
        qsizetype rest = m_full.size();
        for (int n = 0; n < m_lines; ++n) {
            QTextLine line = layout.createLine();
            // The text ended before the permitted lines were used up; rest then stands at its end
            // and nothing is added below.
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // Only the start of the last permitted line matters, since everything from there on is
            // elided as one piece. With a single line this happens at once and rest is 0.
            if (n == m_lines - 1) {
                rest = line.textStart();
                break;
            }
            // Trimming drops the space at which the line was broken.
            shown << m_full.mid(line.textStart(), line.textLength()).trimmed();
            rest = line.textStart() + line.textLength();
        }
        layout.endLayout();
        // Line breaks in the tail become blanks here, so that it stays a single line for
        // elidedText to measure.
        QString last = m_full.mid(rest).simplified();
        if (!last.isEmpty())
            shown << fontMetrics().elidedText(last, Qt::ElideRight, width);
        const QString text = shown.join(QLatin1Char('\n'));
        // setText asks for a new layout, which can lead back here through resizeEvent; skipping an
        // equal text ends that circle.
        if (text != QLabel::text())
            setText(text);
    }

    QString m_full;
    int m_lines;
};

// One record: the date and time at the start, the title and two lines of the error.
class ErrorTile : public QWidget {
public:
    // The record is read only during construction; afterwards the tile keeps nothing but the
    // callback, so a changed record needs a new tile.
    ErrorTile(const Bug &bug, std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("errorTile"));
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        auto *lead = new QVBoxLayout;
        lead->addWidget(new AppIcon(QStringLiteral("warning"), QColor(0xF4, 0x43, 0x36), 20), 0, Qt::AlignHCenter);
        auto *date = new QLabel(digitsDate(bug));
        auto *time = new QLabel(plainTime(bug));
        for (QLabel *l : {date, time}) {
            QFont f = l->font();
            f.setPointSizeF(f.pointSizeF() * 0.8);
            l->setFont(f);
            l->setAlignment(Qt::AlignCenter);
            lead->addWidget(l);
        }
        row->addLayout(lead);
        auto *texts = new QVBoxLayout;
        auto *title = new ClampedLabel(ErrorList::shownText(bug.title.value_or(QString())), 1);
        title->setObjectName(QStringLiteral("errorTitle"));
        QFont tf = title->font();
        tf.setBold(true);
        title->setFont(tf);
        texts->addWidget(title);
        auto *error = new ClampedLabel(ErrorList::shownText(bug.errorText.value_or(QString())), 2);
        error->setObjectName(QStringLiteral("errorText"));
        error->setStyleSheet(QStringLiteral("color: #616161;"));
        texts->addWidget(error);
        // The labels ask for no width of their own, so the stretch is what gives them the space
        // beside the date.
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        p.fillPath(path, Qt::white);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Other mouse buttons do nothing, and an empty callback leaves the tile without a
        // reaction.
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

BugListScreen::BugListScreen(QWidget *parent) : QWidget(parent), m_watcher(new BoxWatcher(this))
{
    setObjectName(QStringLiteral("bugListScreen"));
    auto *frame = new ScreenFrame(QStringLiteral("لیست خطاها"), {}, this);
    auto *body = new QWidget;
    body->setMinimumWidth(320);
    body->setMaximumWidth(640);
    auto *column = new QVBoxLayout(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    DynamicButtonOptions s;
    s.label = QStringLiteral(" اشتراک‌گذاری");
    s.icon = QStringLiteral("share");
    // Dark on the orange page, so the white label reads (contrast above 4.5:1).
    s.bgColor = QColor(0x21, 0x21, 0x21);
    s.iconColor = QColor(0x64, 0xFF, 0xDA);
    // The button passes in its own done callback, and share has to call it when the export is
    // over.
    auto *shareButton = new DynamicButton([this](std::function<void()> done) { share(std::move(done)); }, s);
    shareButton->setObjectName(QStringLiteral("shareErrors"));
    buttons->addWidget(shareButton);
    ActionButtonOptions c;
    c.label = QStringLiteral("پاک کردن");
    c.icon = QStringLiteral("delete");
    c.bgColor = QColor(0xC6, 0x28, 0x28); // a red dark enough for its white label
    c.height = 35;
    auto *clearButton = new ActionButton([this] { askClear(); }, c);
    clearButton->setObjectName(QStringLiteral("clearErrors"));
    buttons->addWidget(clearButton);
    buttons->addStretch();
    column->addLayout(buttons);
    m_list = new QVBoxLayout;
    m_list->setSpacing(6);
    column->addLayout(m_list);
    frame->setBody(body);

    // Watching starts only if the box is open at this moment. rebuild checks again by itself,
    // because it also runs later and from outside.
    if (YurnBoxes::isOpen(YurnBoxes::bugDb))
        m_watcher->watch(YurnBoxes::getBugs());
    connect(m_watcher, &BoxWatcher::changed, this, &BugListScreen::rebuild);
    // The first fill needs m_list, so it comes after the layout is built.
    rebuild();
}

void BugListScreen::rebuild()
{
    LayoutTools::clearLayout(m_list);
    // A closed box is treated like an empty one and leads to the placeholder.
    const auto rows = YurnBoxes::isOpen(YurnBoxes::bugDb) ? ErrorList::rows() : QList<std::shared_ptr<Bug>>();
    if (rows.isEmpty()) {
        EmptyHolderOptions o;
        o.color = Qt::white;
        auto *empty = new EmptyHolder(QStringLiteral("خطایی یافت نشد"), QStringLiteral("warning"), o);
        empty->setObjectName(QStringLiteral("noErrors"));
        m_list->addWidget(empty);
        return;
    }
    for (const auto &bug : rows) {
        if (!bug)
            continue;
        // The callback owns this copy, so a tap shows the record as it was when the list was
        // built, even if the stored one has gone since.
        const Bug copy(*bug);
        m_list->addWidget(new ErrorTile(copy, [this, copy] {
            CustomDialog *panel = bugDetailPanel(copy, window());
            panel->showOver();
        }));
    }
}

// Counts by object name, because ErrorTile has no Q_OBJECT and findChildren could not tell it from
// other widgets by type. Renaming the tiles would turn this into 0.
int BugListScreen::rowCount() const { return findChildren<QWidget *>(QStringLiteral("errorTile")).size(); }

void BugListScreen::askClear()
{
    // The QPointer turns null when the closed alert deletes itself, so a second call is ignored
    // while the question is open and works again afterwards. The list is not rebuilt from here;
    // that is left to the watcher's signal.
    if (m_clearAlert)
        return;
    auto *alert = new CustomAlert(QStringLiteral("آیا از پاک کردن لیست خطاها مطمئن هستید؟"),
                                  [] { ErrorList::clear(); }, {}, nullptr, window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_clearAlert = alert;
    // open returns at once, so the alert is already stored and clearAlert can reach it while the
    // question is showing.
    alert->open();
}

void BugListScreen::share(std::function<void()> done)
{
    // The answer may come after the screen was destroyed; the guarded pointer lets the callback
    // notice that.
    QPointer<BugListScreen> self(this);
    utils::chooseDirectory(this, [self, done](std::optional<QString> folder) {
        try {
            const ErrorHandler handler(QDateTime::currentDateTime());
            // The folder is already known here, so shareErrors gets a chooser that merely returns
            // it. A missing folder is passed on as an empty optional.
            handler.shareErrors([folder] { return folder; });
        } catch (const std::exception &e) {
            // The export itself does not need the screen; only the error message does, and it is
            // left out when the screen is gone.
            if (self)
                ErrorHandler::errorManger(self, e, {.showSnackbar = true, .title = QStringLiteral("ذخیره فهرست خطاها انجام نشد")});
        }
        // Reached after success and after a caught exception alike, so a waiting button is
        // released in both cases. The default argument is an empty function, hence the test.
        if (done)
            done();
    });
}

// Builds the dialog without showing it; the caller does that with showOver. It uses no member of
// the screen, and the dialog deletes itself when closed, so a pointer to it must not be kept
// unguarded.
CustomDialog *BugListScreen::bugDetailPanel(const Bug &bug, QWidget *parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *title = new ClampedLabel(ErrorList::shownText(bug.title.value_or(QString())), 4);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    column->addWidget(title);
    // The whole message, however long: it wraps anywhere and scrolls, and can be copied.
    auto *text = new QPlainTextEdit(ErrorList::shownText(bug.errorText.value_or(QString())));
    text->setObjectName(QStringLiteral("errorFullText"));
    text->setReadOnly(true);
    text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text->setMinimumSize(280, 120);
    text->setFrameShape(QFrame::NoFrame);
    // The stretch gives the message the height left over by the title and the date.
    column->addWidget(text, 1);
    column->addWidget(new QLabel(digitsDate(bug) + QStringLiteral("  ") + plainTime(bug)));
    auto *dialog = new CustomDialog(JalaliTools::formatWords(localMoment(bug).date()), content, {}, parent);
    dialog->setObjectName(QStringLiteral("bugDetailPanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}
