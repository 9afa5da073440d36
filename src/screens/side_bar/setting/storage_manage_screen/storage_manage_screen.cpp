/*
 * Lets the user delete stored records of one kind within a range of days. The choices are kept in
 * m_kind, m_operation, m_start and m_end, which the lists and the range picker update through
 * callbacks. The run button leads to operationButtonFunc, which checks the choices, counts the
 * matching records and asks for confirmation. Only the alert's callback calls runDeletion, which
 * leaves the work to StorageTools, reports the result and closes the page.
 */
#include "screens/side_bar/setting/storage_manage_screen/storage_manage_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_button.h"
#include "common/widgets/date_range_picker.h"
#include "common/widgets/drop_list_model.h"
#include "common/time/jalali_tools.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "navigator.h"
#include "screens/home_screen/widgets/gradient_panel.h"
#include "screens/side_bar/setting/storage_manage_screen/storage_tools.h"
#include "screens/side_bar/widgets/screen_frame.h"

namespace {

QWidget *choiceRow(DropListModel *drop, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(drop);
    layout->addStretch();
    layout->addWidget(new QLabel(text));
    return row;
}

// Pops only when this screen's page is the current one; otherwise the pop would close some other
// page that has come on top.
void closeScreen(QWidget *screen)
{
    if (RouteNavigator *nav = RouteNavigator::instance())
        if (nav->currentPage() == RoutePage::pageOf(screen))
            nav->pop();
}

} // namespace

StorageManageScreen::StorageManageScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("storageManageScreen"));
    auto *frame = new ScreenFrame(QStringLiteral("مدیریت داده‌ها"), {}, this);
    QVBoxLayout *column = frame->setCardBody(480, 20, 14);

    // Both drop lists below share these options.
    DropListModelOptions o;
    o.width = 150;
    o.showInvertSortCheckBox = false;
    // The callback stores the label itself, which is turned into a kind only when the operation
    // runs. m_kind must therefore hold one of the texts from kindLabels().
    auto *kinds = new DropListModel(StorageTools::kindLabels(), [this](const QString &v) { m_kind = v; }, m_kind, o);
    m_kindChoice = kinds;
    kinds->setObjectName(QStringLiteral("kindChoice"));
    column->addWidget(choiceRow(kinds, QStringLiteral("انتخاب نوع داده")));
    auto *operations = new DropListModel({QStringLiteral("حذف")}, [this](const QString &v) { m_operation = v; },
                                         m_operation, o);
    column->addWidget(choiceRow(operations, QStringLiteral("انتخاب عملیات")));
    auto *range = new CustomDateRangePicker(QStringLiteral("انتخاب محدوده زمانی "), m_start, m_end,
                                            [this](const CustomDateRangePicker::Range &r) {
                                                // A cancelled choice keeps the range.
                                                if (r)
                                                    setRange(r->first, r->second);
                                            });
    range->setObjectName(QStringLiteral("rangePicker"));
    column->addWidget(range);
    m_rangeText = new QLabel(QStringLiteral("محدوده زمانی انتخاب نشده است"));
    m_rangeText->setObjectName(QStringLiteral("rangeText"));
    m_rangeText->setAlignment(Qt::AlignCenter);
    m_rangeText->setStyleSheet(QStringLiteral("color:#212121;"));
    column->addWidget(m_rangeText);
    CustomButtonOptions b;
    b.height = 44;
    auto *run = new CustomButton(QStringLiteral("اجرا عملیات"), [this] { operationButtonFunc(); }, b);
    run->setObjectName(QStringLiteral("runOperation"));
    column->addWidget(run);
}

void StorageManageScreen::setRange(const QDate &first, const QDate &last)
{
    // The last day counts whole: the range ends at the midnight after it.
    m_start = QDateTime(first, QTime(0, 0), Qt::LocalTime);
    // Choosing the 1st to the 3rd gives an end at 00:00 on the 4th. Code that shows the range has
    // to take one day off again to get back to the 3rd.
    m_end = QDateTime(last.addDays(1), QTime(0, 0), Qt::LocalTime);
    if (m_rangeText)
        m_rangeText->setText(rangeText(first, last));
}

QString StorageManageScreen::rangeText(const QDate &first, const QDate &last)
{
    return StorageTools::rangeText(first, last);
}

QString StorageManageScreen::confirmationText(int count, const QString &kind, const QDate &first, const QDate &last)
{
    return utils::showCount(count) + QStringLiteral(" رکورد از «") + kind + QStringLiteral("» ")
           + rangeText(first, last) + QStringLiteral(" حذف خواهد شد و قابل بازگشت نیست. آیا مطمئن هستید؟");
}

QString StorageManageScreen::resultText(int count)
{
    return utils::showCount(count) + QStringLiteral(" رکورد حذف شد");
}

// The checks run in order, and each one stops the operation: the operation, the kind, the range,
// the number of matches, then an alert that is already open. A missing range or an empty result is
// told to the user, while the others end silently.
void StorageManageScreen::operationButtonFunc()
{
    if (m_operation != QStringLiteral("حذف"))
        return;
    const auto kind = StorageTools::kindFromLabel(m_kind);
    if (!kind)
        return;
    if (!m_start || !m_end) {
        UserMessages::showSnack(this, QStringLiteral("محدوده زمانی انتخاب نشده است"), SnackType::warning);
        return;
    }
    // Counted before asking, so that the confirmation can name the number and an empty range
    // brings up no question.
    const int count = StorageTools::countInRange(*kind, m_start, m_end);
    if (count == 0) {
        UserMessages::showSnack(this, QStringLiteral("رکوردی در این محدوده یافت نشد"), SnackType::warning);
        return;
    }
    if (m_confirm)
        return;
    // The alert is given the window and not this screen, so its callback checks that the screen
    // still exists before touching it.
    QPointer<StorageManageScreen> self(this);
    // The stored end is the midnight after the last day, so one day is taken off to name the day
    // the user picked.
    auto *alert = new CustomAlert(confirmationText(count, m_kind, m_start->date(), m_end->date().addDays(-1)), [self] {
        if (!self)
            return;
        // The alert is closed before the deletion starts, so a failure message or the result does
        // not appear behind it.
        if (self->m_confirm)
            self->m_confirm->closeWith(true);
        self->runDeletion();
    }, {}, nullptr, window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_confirm = alert;
    alert->open();
}

// Runs after the confirmation and reads the kind and range from the members again. StorageTools
// also looks for the matching records anew, so the number reported is that of this search and can
// differ from the one in the question if records changed in between.
void StorageManageScreen::runDeletion()
{
    const auto kind = StorageTools::kindFromLabel(m_kind);
    if (!kind)
        return;
    // Filled in by the lambda, and read only after guardWrite has reported success.
    int deleted = 0;
    // A deletion that fails before its first batch removes nothing; one that fails later
    // says how many it removed and how the rest goes (LargeWrite::PartlyDone). The
    // screen stays either way: running it again finishes it.
    if (!ErrorHandler::guardWrite(this, QStringLiteral("حذف داده‌ها انجام نشد"),
                                  [&] { deleted = StorageTools::deleteInRange(*kind, m_start, m_end); }))
        return;
    // The message is shown while the screen is still there to serve as its context; closing comes
    // last.
    UserMessages::showSnack(this, resultText(deleted), SnackType::success);
    closeScreen(this);
}
