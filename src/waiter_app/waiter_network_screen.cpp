#include "waiter_app/waiter_network_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/widgets/custom_text_field.h"
#include "common/widgets/number_field.h"
#include "navigator.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "constants/user_messages.h"
#include "services/lan/client_provider.h"
#include "services/lan/server_provider.h"
#include "services/lan/pack_log_model.h"
#include "waiter_app/services/waiter_order_saver.h"

namespace {
CustomTextField *field(const QString &label, const char *name, bool required = true, bool obscure = false)
{
    CustomTextField::Options o;
    o.label = label;
    o.validate = required;
    o.obscure = obscure;
    o.textAlign = Qt::AlignLeft | Qt::AlignAbsolute;
    o.maxLength = 35;
    auto *f = new CustomTextField(o);
    f->setObjectName(QLatin1String(name));
    return f;
}
} // namespace

WaiterNetworkScreen::WaiterNetworkScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("waiterNetworkScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto *frame = new ScreenFrame(QStringLiteral("تنظیمات شبکه"), {}, this);
    auto *body = new QWidget;
    body->setMaximumWidth(450);
    auto *col = new QVBoxLayout(body);
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("networkForm"));
    form->setStyleSheet(QStringLiteral("QWidget#networkForm{background:white;border-radius:12px;}"));
    auto *fcol = new QVBoxLayout(form);

    // Subnet and search.
    auto *row1 = new QHBoxLayout;
    m_subnet = field(QStringLiteral("subnet"), "subnetField");
    auto *searchButton = new QPushButton(QStringLiteral("🔍 جست و جو"));
    searchButton->setObjectName(QStringLiteral("searchServer"));
    connect(searchButton, &QPushButton::clicked, this, &WaiterNetworkScreen::search);
    m_cancelSearch = new QPushButton(QStringLiteral("✕"));
    m_cancelSearch->setObjectName(QStringLiteral("cancelSearch"));
    m_cancelSearch->setToolTip(QStringLiteral("لغو جست و جو"));
    connect(m_cancelSearch, &QPushButton::clicked, this, [] { ClientProvider::instance().getIpAddress(true); });
    m_searchBar = new QProgressBar;
    m_searchBar->setRange(0, 0);
    m_searchBar->setFixedSize(100, 3);
    m_searchBar->setTextVisible(false);
    m_found = new QLabel;
    m_found->setObjectName(QStringLiteral("foundAddress"));
    m_found->setStyleSheet(QStringLiteral("color:#2E7D32;"));
    // The button keeps its whole text in a narrow window; the search's progress and the
    // address it found read on a row of their own under it.
    searchButton->setMinimumWidth(searchButton->sizeHint().width());
    row1->addWidget(m_subnet, 1);
    row1->addWidget(searchButton);
    row1->addWidget(m_cancelSearch);
    fcol->addLayout(row1);
    auto *searchState = new QHBoxLayout;
    searchState->addWidget(m_searchBar);
    searchState->addWidget(m_found, 1);
    fcol->addLayout(searchState);

    // Port and address. The port is a number field of the port range: anything else is
    // refused with its reason, never replaced by another port.
    auto *row2 = new QHBoxLayout;
    {
        CustomTextField::Options o;
        o.label = QStringLiteral("port");
        o.validate = true;
        o.textAlign = Qt::AlignLeft | Qt::AlignAbsolute;
        o.maxLength = 5;
        o.textFormat = TextFormatter::number;
        o.numberRules = NumberRules::port();
        m_port = new CustomTextField(o);
        m_port->setObjectName(QStringLiteral("portField"));
    }
    m_port->setFixedWidth(100);
    m_address = field(QStringLiteral("ip address"), "addressField");
    row2->addWidget(m_port);
    row2->addWidget(m_address, 1);
    fcol->addLayout(row2);
    // The port's refusal is read under the row, on its whole width, not wrapped in the
    // narrow port field.
    if (auto *reason = m_port->findChild<QLabel *>(QStringLiteral("fieldMessage"))) {
        reason->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        fcol->addWidget(reason);
    }

    // The waiter's user name (kept on the device) and password (kept in memory only)
    // prove the orders to the server.
    auto *who = new QHBoxLayout;
    m_userName = field(QStringLiteral("نام کاربری سفارش‌گیر"), "staffUserName", false);
    connect(m_userName->lineEdit(), &QLineEdit::editingFinished, this, &WaiterNetworkScreen::keepWaiterName);
    m_password = field(QStringLiteral("رمز کاربر (برای تایید سفارش در سرور)"), "staffPassword", false, true);
    connect(m_password, &CustomTextField::textChanged, this,
            [](const QString &text) { ClientProvider::instance().setStaffPassword(text); });
    // Typed while connected: the cards are brought up to date once it is whole.
    connect(m_password->lineEdit(), &QLineEdit::editingFinished, this, [] { ClientProvider::instance().askOrderStates(); });
    who->addWidget(m_userName, 1);
    who->addWidget(m_password, 1);
    fcol->addLayout(who);

    // State and connect.
    auto *row3 = new QHBoxLayout;
    m_connectBar = new QProgressBar;
    m_connectBar->setRange(0, 0);
    m_connectBar->setFixedSize(100, 3);
    m_connectBar->setTextVisible(false);
    m_state = new QLabel;
    m_state->setObjectName(QStringLiteral("linkState"));
    m_state->setWordWrap(true);
    m_connect = new QPushButton;
    m_connect->setObjectName(QStringLiteral("connectButton"));
    connect(m_connect, &QPushButton::clicked, this, &WaiterNetworkScreen::connectOrDisconnect);
    row3->addStretch();
    row3->addWidget(m_connectBar);
    row3->addWidget(m_state);
    row3->addWidget(m_connect);
    fcol->addLayout(row3);
    col->addWidget(form);

    // While connected: free text and the log.
    m_connected = new QWidget;
    m_connected->setObjectName(QStringLiteral("connectedPart"));
    auto *ccol = new QVBoxLayout(m_connected);
    auto *row4 = new QHBoxLayout;
    CustomTextField::Options mo;
    mo.label = QStringLiteral("ارسال پیام به سرور");
    mo.maxLength = 35;
    m_message = new CustomTextField(mo);
    m_message->setObjectName(QStringLiteral("waiterMessage"));
    if (auto *edit = m_message->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, &WaiterNetworkScreen::sendMessage);
    auto *send = new QPushButton(QStringLiteral("ارسال"));
    send->setObjectName(QStringLiteral("sendMessage"));
    connect(send, &QPushButton::clicked, this, &WaiterNetworkScreen::sendMessage);
    auto *clear = new QPushButton(QStringLiteral("پاک کردن"));
    clear->setObjectName(QStringLiteral("clearLog"));
    connect(clear, &QPushButton::clicked, this, [] { ClientProvider::instance().clearLogs(); });
    row4->addWidget(m_message, 1);
    row4->addWidget(send);
    row4->addWidget(clear);
    ccol->addLayout(row4);
    m_logModel = new PackLogModel(this);
    m_logView = new QListView;
    m_logView->setObjectName(QStringLiteral("waiterLog"));
    m_logView->setModel(m_logModel);
    m_logView->setMinimumHeight(240);
    m_logView->setWordWrap(true);
    ccol->addWidget(m_logView);
    col->addWidget(m_connected);
    col->addStretch();
    frame->setBody(body);

    restoreData();
    if (const std::optional<User> waiter = WaiterOrderSaver::waiter())
        m_userName->setText(waiter->userName.value_or(QString()));
    // A password typed earlier in this run stays until the program ends.
    if (ClientProvider::instance().hasStaffPassword())
        m_password->setText(ClientProvider::instance().staffPassword());
    connect(&ClientProvider::instance(), &ClientProvider::changed, this, &WaiterNetworkScreen::refresh);
    refresh();
    // Whatever way the page is left, it keeps its fields and says what it kept then,
    // while it is whole.
    RoutePage::whenLeft(this, [this] { saveData(); });
}

WaiterNetworkScreen::~WaiterNetworkScreen() = default;

std::optional<int> WaiterNetworkScreen::portValue() const
{
    const TypedNumber typed = m_port->numberField()->reading();
    if (!typed.value)
        return std::nullopt;
    return int(*typed.value);
}

void WaiterNetworkScreen::restoreData()
{
    const std::optional<Shop> shop = ShopRecord::load();
    m_port->setText(shop && shop->serverPort ? QString::number(*shop->serverPort) : QStringLiteral("4000"));
    m_address->setText(shop && shop->serverIp ? *shop->serverIp : QStringLiteral("192.168.1.3"));
    m_subnet->setText(shop && shop->subnet ? *shop->subnet : QStringLiteral("192.168.1"));
}

void WaiterNetworkScreen::keepWaiterName()
{
    const QString name = m_userName->text().trimmed();
    if (name.isEmpty())
        return;
    ErrorHandler::guardWrite(nullptr, QStringLiteral("ذخیره نام کاربری انجام نشد"), [&] { WaiterOrderSaver::setWaiterName(name); });
}

void WaiterNetworkScreen::saveData()
{
    if (m_saved)
        return;
    m_saved = true;
    keepWaiterName();
    Shop shop = ShopRecord::loadOrDefault();
    // Storing the record refreshes the app-wide state from it: it must carry the waiter.
    if (const std::optional<User> waiter = WaiterOrderSaver::waiter())
        shop.activeUser = waiter;
    // A port that is none (left empty, or 0) is not stored: the one kept before stays,
    // and the person is told which.
    if (const std::optional<int> port = portValue()) {
        shop.serverPort = *port;
    } else {
        const qint64 kept = shop.serverPort.value_or(ServerProvider::defaultPort);
        UserMessages::showSnack(this, QStringLiteral("پورت نوشته‌شده پذیرفته نشد؛ پورت ")
                                            + utils::toPersianDigits(QString::number(kept))
                                            + QStringLiteral(" ماند"), SnackType::warning);
    }
    shop.serverIp = m_address->text().trimmed();
    shop.subnet = m_subnet->text().trimmed();
    ErrorHandler::guardWrite(nullptr, QStringLiteral("ذخیره تنظیمات شبکه انجام نشد"), [&] { ShopRecord::store(shop); });
}

void WaiterNetworkScreen::search()
{
    // The search asks every address for the port typed: it needs one.
    const std::optional<int> port = portValue();
    if (!port) {
        m_port->validate();
        m_port->lineEdit()->setFocus();
        return;
    }
    ClientProvider &client = ClientProvider::instance();
    if (client.foundAddress())
        m_address->setText(*client.foundAddress());
    client.getIpAddress(false, *port, m_subnet->text().trimmed());
}

void WaiterNetworkScreen::connectOrDisconnect()
{
    if (!CustomTextField::validateAll(this) || !portValue())
        return;
    keepWaiterName();
    QPointer<WaiterNetworkScreen> self(this);
    ClientProvider::instance().connectOrDisconnectClient(m_address->text().trimmed(), *portValue(), [self] {
        // A failed attempt is told with its cause and the way out.
        const ClientProvider &client = ClientProvider::instance();
        if (self && !client.isConnected() && !client.linkProblem().isEmpty())
            UserMessages::showSnack(self, QStringLiteral("کاربر به سرور متصل نشد"), SnackType::error, client.linkProblem());
    });
    refresh();
}

void WaiterNetworkScreen::sendMessage()
{
    ClientProvider::instance().sendText(m_message->text(), WaiterOrderSaver::deviceName());
    m_message->setText(QString());
}

void WaiterNetworkScreen::refresh()
{
    ClientProvider &client = ClientProvider::instance();
    const bool searching = client.isSearching();
    m_cancelSearch->setVisible(searching);
    m_searchBar->setVisible(searching);
    m_found->setVisible(!searching && client.foundAddress().has_value());
    m_found->setText(client.foundAddress().value_or(QString()));
    const bool connected = client.isConnected();
    m_connectBar->setVisible(client.isConnecting());
    QString state = connected ? QStringLiteral("کاربر به سرور متصل است") : QStringLiteral("کاربر به سرور متصل نشد");
    if (!connected && !client.linkProblem().isEmpty())
        state += QLatin1Char('\n') + client.linkProblem();
    m_state->setText(state);
    m_state->setStyleSheet(connected ? QStringLiteral("color:#00897B;") : QStringLiteral("color:#E53935;"));
    m_state->setVisible(!client.isConnecting());
    m_connect->setText(connected ? QStringLiteral("✕ disconnect") : QStringLiteral("✓ connect"));
    m_connected->setVisible(connected);
    m_logModel->setLines(PackLogModel::shown(client.log()));
}
