#include "common/widgets/date_range_picker.h"

#include "common/time/clock.h"
#include "common/time/jalali_date_dialog.h"
#include "common/time/jalali_tools.h"
#include "common/widgets/kit_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QWidget *dateColumn(const QString &caption, const QDateTime &date, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto *cap = new QLabel(caption, w);
    cap->setObjectName(QStringLiteral("rangeCaption"));
    cap->setAlignment(Qt::AlignCenter);
    auto *value = new QLabel(JalaliTools::formatDigits(date.date()), w);
    value->setObjectName(QStringLiteral("rangeValue"));
    value->setAlignment(Qt::AlignCenter);
    col->addWidget(cap);
    col->addWidget(value);
    return w;
}

// The field's colours, full while it is in force and faded while it is not. Faded by its
// colours, not by an opacity effect: such an effect inside a dialog's scrolled, shadowed
// box draws the field at a wrong place and keeps drawing what it showed before.
QString bodyStyle(bool active)
{
    return active ? QStringLiteral("QLabel#rangeCaption{font-size:11px;color:#616161;}"
                                   "QLabel#rangeValue{color:#1E88E5;}"
                                   "QLabel#rangeTitle{font-size:11px;color:#212121;}")
                  : QStringLiteral("QLabel#rangeCaption{font-size:11px;color:#B0B0B0;}"
                                   "QLabel#rangeValue{color:#90C4F2;}"
                                   "QLabel#rangeTitle{font-size:11px;color:#909090;}");
}

QColor iconColour(bool active) { return active ? QColor(0x61, 0x61, 0x61) : QColor(0xB0, 0xB0, 0xB0); }
} // namespace

CustomDateRangePicker::CustomDateRangePicker(const QString &title, const std::optional<QDateTime> &startDate,
                                             const std::optional<QDateTime> &endDate,
                                             std::function<void(const Range &)> onChange,
                                             std::function<void(bool)> onSwitch, bool isActive, QWidget *parent)
    : QWidget(parent), m_onChange(std::move(onChange)), m_active(isActive)
{
    setLayoutDirection(Qt::RightToLeft);
    setMinimumSize(220, 90);
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(10, 14, 10, 8);
    column->setAlignment(Qt::AlignCenter);
    m_dates = new QWidget(m_body);
    column->addWidget(m_dates);
    setDates(startDate, endDate);
    auto *titleLabel = new QLabel(title, m_body);
    titleLabel->setObjectName(QStringLiteral("rangeTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    if (onSwitch) {
        m_switch = new QCheckBox(this);
        m_switch->setChecked(isActive);
        m_switch->setToolTip(QStringLiteral("فعال"));
        m_switch->setAccessibleName(title);
        // As large as its box: a click anywhere on it ticks it.
        m_switch->setFixedSize(m_switch->sizeHint());
        // The tick puts the field in force at once: lit, and a tap opens the picker.
        connect(m_switch, &QCheckBox::toggled, this, [this, onSwitch](bool on) {
            showActive(on);
            onSwitch(on);
        });
    }
    showActive(m_active);
}

void CustomDateRangePicker::showActive(bool active)
{
    m_active = active;
    m_body->setStyleSheet(bodyStyle(active));
    if (auto *icon = m_dates->findChild<QLabel *>(QStringLiteral("rangeIcon")))
        icon->setPixmap(KitStyle::icon(QStringLiteral("date_range"), iconColour(active), 28).pixmap(28, 28));
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

void CustomDateRangePicker::setDates(const std::optional<QDateTime> &startDate, const std::optional<QDateTime> &endDate)
{
    delete m_dates->layout();
    qDeleteAll(m_dates->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *column = new QVBoxLayout(m_dates);
    column->setContentsMargins(0, 0, 0, 0);
    m_showsDates = startDate && endDate;
    if (m_showsDates) {
        auto *row = new QHBoxLayout;
        // Right to left: the start ("از تاریخ") reads first, on the right.
        row->addWidget(dateColumn(QStringLiteral("از تاریخ"), *startDate, m_dates));
        row->addWidget(dateColumn(QStringLiteral("تا تاریخ"), *endDate, m_dates));
        column->addLayout(row);
    } else {
        auto *icon = new QLabel(m_dates);
        icon->setObjectName(QStringLiteral("rangeIcon"));
        icon->setPixmap(KitStyle::icon(QStringLiteral("date_range"), iconColour(m_active), 28).pixmap(28, 28));
        column->addWidget(icon, 0, Qt::AlignHCenter);
    }
    // The new parts show with the field at once (a child made after its parent shows
    // stays hidden until shown).
    for (QWidget *part : m_dates->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        part->show();
}

void CustomDateRangePicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        openPicker();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

QStringList CustomDateRangePicker::shownTexts() const
{
    QStringList texts;
    for (QLabel *l : m_body->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            texts << l->text();
    return texts;
}

JalaliRangeDialog *CustomDateRangePicker::openPicker()
{
    if (!m_active)
        return nullptr;
    const QDate today = Clock::now().date();
    const auto range = JalaliTools::defaultRange(today);
    auto *dialog = new JalaliRangeDialog(range.first, range.second, JalaliTools::rangeFirstDay(),
                                         JalaliTools::rangeLastDay(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &JalaliRangeDialog::rangeChosen, this, [this](const Range &chosen) {
        // The chosen days show at once; a cancelled choice leaves the field as it was.
        if (chosen)
            setDates(QDateTime(chosen->first, QTime(0, 0)), QDateTime(chosen->second, QTime(0, 0)));
        if (m_onChange)
            m_onChange(chosen);
    });
    dialog->open();
    return dialog;
}

void CustomDateRangePicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openPicker();
}

void CustomDateRangePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = KitStyle::accent();
    if (!m_active)
        border.setAlphaF(0.5f);
    p.setPen(QPen(border, 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 8, -1, -1), 10, 10);
    if (hasFocus()) {
        p.setPen(QPen(KitStyle::focusColor(), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 9, -2, -2), 9, 9);
    }
}

void CustomDateRangePicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_switch) {
        // Over the top end corner: the left in a right-to-left layout.
        m_switch->move(6, 0);
        m_switch->raise();
    }
}
