/*
 * Lets the user edit a draft of the order filter and writes it to the shared one only on apply.
 * The constructor fills the draft from the given rows and then from the filter in force, and sets
 * up the controls from that draft. From then on each control writes its changes straight back into
 * the draft. apply() copies the draft to AppProviders::filter(), closes the dialog and tells the
 * listeners.
 */
#include "screens/orders_screen/panels/filter_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/time/clock.h"
#include "common/widgets/custom_button.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_radio_button.h"
#include "common/widgets/date_range_picker.h"
#include "common/widgets/range_slider.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/filter_provider.h"
#include "providers/user_provider.h"
#include "screens/orders_screen/services/order_list_index.h"

FilterPanel::FilterPanel(const std::vector<OrderRow> &rows, QWidget *parent) : QWidget(parent)
{
    // The order matters: the rows are gathered first, so where both calls set a field, the filter
    // already in force has the last word.
    m_draft.gather(rows, Clock::now());
    m_draft.loadFrom(AppProviders::filter());

    auto *body = new QWidget;
    body->setLayoutDirection(Qt::RightToLeft);
    auto *col = new QVBoxLayout(body);
    col->addWidget(new CustomRadioButton(m_draft.sign, [this](const ButtonLogic &l) { m_draft.sign = l; }, body));

    auto created = new CustomDateRangePicker(
        QStringLiteral("انتخاب محدوده تاریخ ایجاد شده"), QDateTime(m_draft.createdFirst, QTime(0, 0)),
        QDateTime(m_draft.createdLast, QTime(0, 0)),
        [this](const CustomDateRangePicker::Range &r) {
            // An empty range leaves the draft's dates as they were. Whether the dates count at all
            // is a separate flag, set by the callback below.
            if (r) {
                m_draft.createdFirst = r->first;
                m_draft.createdLast = r->second;
            }
        },
        [this](bool on) { m_draft.useCreated = on; }, m_draft.useCreated, body);
    col->addWidget(created);

    auto *frame = new QFrame(body);
    frame->setStyleSheet(QStringLiteral("QFrame{border:1px solid #E0E0E0;border-radius:10px}"));
    auto *fcol = new QVBoxLayout(frame);
    m_slider = new RangeSlider(frame);
    m_slider->setLayoutDirection(Qt::RightToLeft);
    m_slider->setBounds(m_draft.sliderMin, m_draft.sliderMax, m_draft.interval);
    m_slider->setValues(m_draft.rangeStart, m_draft.rangeEnd);
    // The slider runs over tenths of the remaining amounts; its thumbs tell the amounts
    // themselves, grouped, in the currency the caption names.
    m_slider->setLabelFormat([](double tenth) { return utils::addSeparator(tenth * 10); });
    // Connected only after the bounds and values are set, so the initial setup does not come back
    // into the draft as a change by the user.
    connect(m_slider, &RangeSlider::rangeChanged, this, [this](double lo, double hi) { m_draft.setRange(lo, hi); });
    fcol->addWidget(m_slider);
    auto *caption = new QLabel(QStringLiteral("(") + AppProviders::user().currency() + QStringLiteral(") محدوده باقی مانده حساب"), frame);
    caption->setStyleSheet(QStringLiteral("border:none"));
    caption->setAlignment(Qt::AlignCenter);
    fcol->addWidget(caption);
    col->addWidget(frame);

    auto due = new CustomDateRangePicker(
        QStringLiteral("انتخاب محدوده تاریخ تسویه"), QDateTime(m_draft.dueFirst, QTime(0, 0)),
        QDateTime(m_draft.dueLast, QTime(0, 0)),
        [this](const CustomDateRangePicker::Range &r) {
            if (r) {
                m_draft.dueFirst = r->first;
                m_draft.dueLast = r->second;
            }
        },
        [this](bool on) { m_draft.useDue = on; }, m_draft.useDue, body);
    col->addWidget(due);
    col->addWidget(new CustomButton(QStringLiteral("اعمال فیلتر"), [this] { apply(); }, CustomButton::Options()));

    CustomDialog::Options d;
    m_dialog = new CustomDialog(QStringLiteral("فیلتر سفارشات"), body, d, parent);
    // The panel shows nothing itself. As a hidden child of the dialog it lives as long as the
    // dialog does, which the form's callbacks need because they capture this.
    setParent(m_dialog);
    hide();
}

void FilterPanel::apply()
{
    // The shared filter is written before the dialog closes and applied() goes out, so a listener
    // that reads it then finds the new values.
    m_draft.applyTo(AppProviders::filter());
    m_dialog->closeWith(QVariant(true));
    emit applied();
}

void FilterPanel::showOver() { m_dialog->showOver(); }
