#include "screens/orders_screen/panels/print_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/widgets/custom_dialog.h"
#include "common/widgets/flow_layout.h"
#include "constants/utils_ui.h"

PrintPanel::PrintPanel(std::shared_ptr<Order> order, bool reOrder, QWidget *parent)
    : QWidget(parent), m_order(std::move(order)), m_reOrder(reOrder)
{
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    auto *note = new QLabel(QStringLiteral("اندازه صفحه و قالب ظاهری از بخش تنظیمات چاپ انتخاب میشود."), body);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#757575"));
    col->addWidget(note);
    auto group = [&](const QString &title, const QStringList &labels) {
        auto *heading = new QLabel(title, body);
        heading->setStyleSheet(QStringLiteral("font-weight:bold"));
        col->addWidget(heading);
        auto *row = new QWidget(body);
        auto *flow = new FlowLayout(8, 8, row);
        for (const QString &label : labels) {
            auto *b = new QPushButton(label, row);
            // Printing arrives with the invoice documents; until then the actions wait.
            b->setEnabled(false);
            b->setToolTip(QStringLiteral("چاپ در نسخه بعدی فعال میشود"));
            m_buttons << b;
            flow->addWidget(b);
        }
        col->addWidget(row);
    };
    group(QStringLiteral("چاپ و نمایش نهایی فاکتور سفارش:"),
          {QStringLiteral("چاپ نهایی"), QStringLiteral("نمایش"), QStringLiteral("اشتراکگذاری / ذخیره"),
           QStringLiteral("نمایش تصویر"), QStringLiteral("نمایش متنی")});
    col->addWidget(utils::customDivider(body));
    group(QStringLiteral("چاپ آماده سازی سفارش (آشپزخانه):"), {QStringLiteral("چاپ سفارش"), QStringLiteral("نمایش سفارش")});
    m_dialog = new CustomDialog(QStringLiteral("نمایش و چاپ سفارش"), body, {}, parent);
    setParent(m_dialog);
    hide();
}

void PrintPanel::showOver() { m_dialog->showOver(); }
