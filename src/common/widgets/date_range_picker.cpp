#include "common/widgets/date_range_picker.h"

#include "common/time/clock.h"
#include "common/time/jalali_date_dialog.h"
#include "common/time/jalali_tools.h"
#include "common/widgets/kit_style.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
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
    cap->setAlignment(Qt::AlignCenter);
    cap->setStyleSheet(QStringLiteral("font-size:11px;color:#616161;"));
    auto *value = new QLabel(JalaliTools::formatDigits(date.date()), w);
    value->setAlignment(Qt::AlignCenter);
    value->setStyleSheet(QStringLiteral("color:#1E88E5;"));
    col->addWidget(cap);
    col->addWidget(value);
    return w;
}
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
    titleLabel->setStyleSheet(QStringLiteral("font-size:11px;color:#212121;"));
    column->addWidget(titleLabel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    auto *fade = new QGraphicsOpacityEffect(m_body);
    fade->setOpacity(m_active ? 1.0 : 0.5);
    m_body->setGraphicsEffect(fade);
    if (onSwitch) {
        m_switch = new QCheckBox(this);
        m_switch->setChecked(isActive);
        m_switch->setToolTip(QStringLiteral("فعال"));
        connect(m_switch, &QCheckBox::toggled, this, [onSwitch](bool on) { onSwitch(on); });
    }
    setCursor(m_active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_active ? Qt::StrongFocus : Qt::NoFocus);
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
        icon->setPixmap(KitStyle::icon(QStringLiteral("date_range"), QColor(0x61, 0x61, 0x61), 28).pixmap(28, 28));
        column->addWidget(icon, 0, Qt::AlignHCenter);
    }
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
