#include "screens/orders_screen/panels/print_panel.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/img/invoice_img.h"
#include "common/txt/invoice_text.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/save_dialog.h"
#include "constants/utils_ui.h"
#include "screens/side_bar/setting/print_services/invoice_print_actions.h"
#include "screens/side_bar/setting/print_services/invoice_print_settings_page.h"
#include "screens/side_bar/setting/print_services/panel_printing.h"
#include "services/address.h"


PrintPanel::PrintPanel(std::shared_ptr<Order> order, bool reOrder, QWidget *parent, PrintRoads *roads)
    : QWidget(parent), m_order(std::move(order)), m_reOrder(reOrder)
{
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    auto *top = new QHBoxLayout;
    auto *note = new QLabel(QStringLiteral("اندازه صفحه و قالب ظاهری از بخش تنظیمات چاپ انتخاب می‌شود."), body);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#616161"));
    top->addWidget(note, 1);
    m_settings = new QPushButton(KitStyle::icon(QStringLiteral("settings"), QColor(0x42, 0x42, 0x42), 18),
                                 QStringLiteral("تنظیمات"), body);
    m_settings->setObjectName(QStringLiteral("printSettings"));
    connect(m_settings, &QPushButton::clicked, this, [this] { openSettings(); });
    top->addWidget(m_settings, 0, Qt::AlignTop);
    col->addLayout(top);

    using Action = std::function<void()>;
    auto group = [&](const QString &title, const QList<std::pair<QString, Action>> &actions) {
        auto *heading = new QLabel(title, body);
        heading->setStyleSheet(QStringLiteral("font-weight:bold"));
        col->addWidget(heading);
        auto *row = new QWidget(body);
        auto *flow = new FlowLayout(8, 8, row);
        for (const auto &[label, action] : actions) {
            auto *b = new QPushButton(label, row);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, action);
            m_buttons << b;
            flow->addWidget(b);
        }
        col->addWidget(row);
    };
    group(QStringLiteral("چاپ و نمایش نهایی فاکتور سفارش:"),
          {{QStringLiteral("چاپ نهایی"), [this] { printInvoice(); }},
           {QStringLiteral("نمایش"), [this] { viewInvoice(); }},
           {QStringLiteral("اشتراک‌گذاری / ذخیره"), [this] { shareInvoice(); }},
           {QStringLiteral("نمایش تصویر"), [this] { openImagePage(); }},
           {QStringLiteral("نمایش متنی"), [this] { openTextPage(); }}});
    col->addWidget(utils::customDivider(body));
    group(QStringLiteral("چاپ آماده‌سازی سفارش (آشپزخانه):"),
          {{QStringLiteral("چاپ سفارش"), [this] { printKitchen(); }},
           {QStringLiteral("نمایش سفارش"), [this] { viewKitchen(); }}});
    m_dialog = new CustomDialog(QStringLiteral("نمایش و چاپ سفارش"), body, {}, parent);
    setParent(m_dialog);
    hide();
    m_actions = std::make_unique<InvoicePrintActions>(m_dialog, *m_order, m_reOrder,
                                                      InvoicePrintActions::orderPanelTitles(), roads);
    m_chooser = [this](const QString &title, const QString &suggested) -> std::optional<QString> {
        return utils::askSavePath(m_dialog, title, Address::documentsDirectory().value_or(QString()), suggested,
                                  QStringLiteral("PDF (*.pdf)"));
    };
}

PrintPanel::~PrintPanel() = default;

void PrintPanel::showOver() { m_dialog->showOver(); }

void PrintPanel::printInvoice() { print(false); }
void PrintPanel::viewInvoice() { m_actions->previewInvoice(); }
void PrintPanel::shareInvoice() { m_actions->exportInvoice(m_chooser); }
void PrintPanel::printKitchen() { print(true); }

void PrintPanel::print(bool kitchen)
{
    PanelPrinting::print(m_buttons.value(kitchen ? 5 : 0), *m_actions, kitchen, m_dialog);
}
void PrintPanel::viewKitchen() { m_actions->previewKitchen(); }

QWidget *PrintPanel::openImagePage()
{
    return utils::showAsWindow(new InvoicePage(*m_order), m_dialog, QStringLiteral("نمایش تصویر"));
}

QWidget *PrintPanel::openTextPage()
{
    return utils::showAsWindow(new InvoiceTextPage(*m_order), m_dialog, QStringLiteral("نمایش متنی"));
}

QWidget *PrintPanel::openSettings()
{
    auto *page = new InvoicePrintSettingsPage(InvoicePrintSettingsPage::Source(*m_order));
    connect(page, &InvoicePrintSettingsPage::closed, page, &QWidget::close);
    return utils::showAsWindow(page, m_dialog, QStringLiteral("تنظیمات چاپ فاکتور"));
}
