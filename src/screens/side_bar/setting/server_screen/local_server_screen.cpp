/*
 * Builds the page that runs the LAN order server and keeps it in step with the server's state. The
 * constructor lays out five cards, fills the address and port from the shared ServerProvider and
 * connects the provider's changed signal to refresh, which redraws the state-dependent parts from
 * what the provider reports. The buttons act on the provider, which holds the server and its log,
 * while the page itself holds only the filter text and the reason of a failed start. Callbacks
 * handed to the provider carry a guarded pointer, because the page may be closed before they run.
 */
#include "screens/side_bar/setting/server_screen/local_server_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/number_field.h"
#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "services/lan/lan_messages.h"
#include "services/lan/local_address.h"
#include "services/lan/pack_log_model.h"
#include "services/lan/server_provider.h"

namespace {

// The style is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
// would give every label in the card its own rounded background. The name also serves for lookups,
// as startOrStop finds the configuration card by it.
QFrame *card(const QString &objectName)
{
    auto *f = new QFrame;
    f->setObjectName(objectName);
    f->setStyleSheet(QStringLiteral("QFrame#%1{background:#263238;border-radius:14px;} QFrame#%1 QLabel{color:#ECEFF1;}").arg(objectName));
    return f;
}

QLabel *heading(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

ActionButton *button(const QString &label, const QString &icon, const QColor &colour, const QString &tooltip,
                     std::function<void()> onPress, const char *name)
{
    ActionButton::Options o;
    o.label = label;
    o.icon = icon;
    o.bgColor = colour;
    o.height = 38;
    auto *b = new ActionButton(std::move(onPress), o);
    b->setToolTip(tooltip);
    b->setObjectName(QLatin1String(name));
    // Lets the keyboard reach the button by Tab as well as the mouse by a click.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// A field's label, light on the dark cards of this page.
void lightLabel(CustomTextField *field)
{
    // The label is recognised by its text among the field's direct children, so a field without a
    // matching label is left as it is.
    for (QLabel *label : field->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (label->text() == field->labelText())
            label->setStyleSheet(QStringLiteral("color:#ECEFF1;font-size:12px;"));
    // The field's message (a refused port, a missing address) in a red that reads on the
    // dark card.
    if (auto *message = field->findChild<QLabel *>(QStringLiteral("fieldMessage"), Qt::FindDirectChildrenOnly))
        message->setStyleSheet(QStringLiteral("color:#FF8A80;font-size:11px;"));
}

} // namespace

LocalServerScreen::LocalServerScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("localServerScreen"));
    // Child widgets inherit this direction, so a row's first widget stands at the right and plain
    // left alignment is mirrored.
    setLayoutDirection(Qt::RightToLeft);
    // The status chip: a coloured dot (painted, so it shows whatever fonts the system has)
    // and the state's name.
    m_chip = new QFrame;
    m_chip->setObjectName(QStringLiteral("serverChip"));
    m_chip->setStyleSheet(QStringLiteral("QFrame#serverChip{background:rgba(0,0,0,0.25);border-radius:10px;}"));
    auto *chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(10, 4, 10, 4);
    chipRow->setSpacing(6);
    m_chipDot = new QWidget;
    m_chipDot->setObjectName(QStringLiteral("serverChipDot"));
    m_chipDot->setFixedSize(10, 10);
    // Makes the dot paint the background from its style sheet, which refresh sets to green or red.
    m_chipDot->setAttribute(Qt::WA_StyledBackground);
    m_chipText = new QLabel;
    m_chipText->setObjectName(QStringLiteral("serverChipText"));
    m_chipText->setStyleSheet(QStringLiteral("color:white;"));
    chipRow->addWidget(m_chipDot);
    chipRow->addWidget(m_chipText);
    auto *frame = new ScreenFrame(QStringLiteral("تنظیمات سرور شبکه محلی (گارسون)"), {m_chip}, this);

    auto *body = new QWidget;
    body->setMaximumWidth(680);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(16);

    // 1. Guide.
    auto *guide = card(QStringLiteral("serverGuide"));
    auto *gcol = new QVBoxLayout(guide);
    auto *guideHead = new QPushButton(QStringLiteral("💡 راهنمای راه‌اندازی سرور شبکه محلی (گارسون)"));
    guideHead->setObjectName(QStringLiteral("guideHeader"));
    guideHead->setFlat(true);
    guideHead->setStyleSheet(QStringLiteral("color:#FFE082;text-align:right;font-weight:bold;"));
    m_guideArrow = new QLabel(QStringLiteral("▲"));
    auto *ghead = new QHBoxLayout;
    ghead->addWidget(guideHead, 1);
    ghead->addWidget(m_guideArrow);
    gcol->addLayout(ghead);
    m_guideBody = new QFrame;
    auto *steps = new QVBoxLayout(m_guideBody);
    const QList<QPair<QString, QString>> guideSteps = {
        {QStringLiteral("شناسایی و تعیین آیپی (IP) سرور"),
         QStringLiteral("با کلیک روی دکمه 'دریافت IP خودکار'، آدرس ایپی سیستم یا صندوق کافه شناسایی می‌شود. در صورت نیاز می‌توانید آن را به صورت دستی ویرایش کنید.")},
        {QStringLiteral("شروع کار سرور محلی"),
         QStringLiteral("با زدن دکمه 'راه‌اندازی سرور'، پورت شبکه باز شده و آماده دریافت سفارشات سفارشی از اپلیکیشن گارسون‌ها خواهد بود.")},
        {QStringLiteral("اتصال برنامه گارسون"),
         QStringLiteral("گوشی‌های گارسون باید به همین شبکه‌ی Wi-Fi متصل باشند. IP و پورت نمایش داده شده را در بخش تنظیمات اپلیکیشن گارسون وارد کنید.")},
        {QStringLiteral("همگام‌سازی لیست غذاها و انبار"),
         QStringLiteral("با کلیک روی دکمه 'ارسال آیتم‌ها به کاربران'، منو و موجودی انبار فوراً به تمامی گوشی‌های گارسون ارسال می‌گردد.")},
    };
    // The index starts at 0 and the shown number at 1, so the first heading begins with "۱. ".
    for (int i = 0; i < guideSteps.size(); ++i) {
        steps->addWidget(heading(utils::toPersianDigits(QString::number(i + 1)) + QStringLiteral(". ") + guideSteps[i].first));
        auto *t = new QLabel(guideSteps[i].second);
        t->setWordWrap(true);
        steps->addWidget(t);
    }
    gcol->addWidget(m_guideBody);
    connect(guideHead, &QPushButton::clicked, this, [this] {
        // isVisibleTo asks whether the body would show along with the page, so the answer does not
        // depend on the page being on screen. The arrow is set from a second reading after the
        // switch: ▲ for open, ▼ for closed.
        m_guideBody->setVisible(!m_guideBody->isVisibleTo(this));
        m_guideArrow->setText(m_guideBody->isVisibleTo(this) ? QStringLiteral("▲") : QStringLiteral("▼"));
    });
    column->addWidget(guide);

    // 2. Status.
    auto *status = card(QStringLiteral("serverStatus"));
    auto *scol = new QVBoxLayout(status);
    // Created empty; the refresh at the end of the constructor gives it its first text and colour.
    m_statusTitle = heading(QString());
    m_statusTitle->setObjectName(QStringLiteral("statusTitle"));
    m_statusLine = new QLabel;
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    m_statusLine->setWordWrap(true);
    scol->addWidget(m_statusTitle);
    scol->addWidget(m_statusLine);
    column->addWidget(status);

    // 3. Configuration.
    auto *config = card(QStringLiteral("serverConfig"));
    auto *ccol = new QVBoxLayout(config);
    ccol->addWidget(heading(QStringLiteral("تنظیمات شبکه و آدرس سرور")));
    auto *fields = new QHBoxLayout;
    m_detect = new QPushButton(QStringLiteral("⟳"));
    m_detect->setObjectName(QStringLiteral("detectIp"));
    m_detect->setToolTip(QStringLiteral("شناسایی خودکار آدرس IP شبکه"));
    connect(m_detect, &QPushButton::clicked, this, &LocalServerScreen::autoDetectIp);
    CustomTextField::Options ao;
    ao.label = QStringLiteral("آدرس IP سرور");
    ao.hint = QStringLiteral("مثال: 192.168.1.100");
    ao.validate = true;
    ao.prefixIcon = QStringLiteral("wifi");
    // Without AlignAbsolute the right-to-left layout would mirror this to the right, while an
    // address is read from the left.
    ao.textAlign = Qt::AlignLeft | Qt::AlignAbsolute;
    ao.maxLength = 35;
    m_address = new CustomTextField(ao);
    m_address->setObjectName(QStringLiteral("serverAddress"));
    lightLabel(m_address);
    CustomTextField::Options po;
    po.label = QStringLiteral("پورت (Port)");
    po.hint = QStringLiteral("۴۰۰۰");
    po.validate = true;
    po.textAlign = Qt::AlignLeft | Qt::AlignAbsolute;
    po.maxLength = 5;
    // A number field of the port range: anything else is refused with its reason.
    po.textFormat = TextFormatter::number;
    // portValue uses numberField() without checking for null, so the port field has to stay a
    // number field with these rules.
    po.numberRules = NumberRules::port();
    m_port = new CustomTextField(po);
    m_port->setObjectName(QStringLiteral("serverPort"));
    lightLabel(m_port);
    // Spare width is shared 3 to 2 between address and port, and the detect button, with stretch
    // 0, keeps its own size.
    fields->addWidget(m_address, 3);
    fields->addWidget(m_detect, 0, Qt::AlignVCenter);
    fields->addWidget(m_port, 2);
    ccol->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    // The stretch comes first and so pushes both buttons to the left end of the right-to-left row.
    buttons->addStretch();
    m_close = button(QStringLiteral("بستن سوکت"), QStringLiteral("close"), QColor(0x78, 0x90, 0x9C),
                     QStringLiteral("قطع کامل اتصالات و بستن سوکت شبکه"), [this] { closeSocket(); }, "closeSocket");
    // These are the looks of the stopped state. The same button also stops the server, and refresh
    // swaps its label, icon, colour and tooltip.
    m_main = button(QStringLiteral("راه‌اندازی سرور"), QStringLiteral("play_arrow"), QColor(0x2E, 0x7D, 0x32),
                    QStringLiteral("شروع سرور و باز کردن پورت شبکه جهت اتصال گارسون‌ها"), [this] { startOrStop(); }, "startServer");
    buttons->addWidget(m_close);
    buttons->addWidget(m_main);
    ccol->addLayout(buttons);
    column->addWidget(config);

    // 4. Operations.
    m_operations = card(QStringLiteral("serverOperations"));
    auto *ocol = new QVBoxLayout(m_operations);
    ocol->addWidget(heading(QStringLiteral("مدیریت و همگام‌سازی اطلاعات گارسون‌ها")));
    m_push = button(QStringLiteral("ارسال آخرین آیتم‌ها و کالاهای انبار به گارسون‌ها"), QStringLiteral("sync"), QColor(0x1E, 0x88, 0xE5),
                    QStringLiteral("ارسال آخرین تغییرات منوی غذا و کالاهای انبار به تمامی دستگاه‌های گارسون متصل"),
                    [this] { pushLists(); }, "pushLists");
    ocol->addWidget(m_push);
    ocol->addWidget(new QLabel(QStringLiteral("ارسال پیام مستقیم به اپلیکیشن گارسون‌ها")));
    auto *msgRow = new QHBoxLayout;
    CustomTextField::Options mo;
    mo.hint = QStringLiteral("متن پیام هماهنگی برای گارسون‌ها...");
    mo.maxLength = 35;
    m_message = new CustomTextField(mo);
    m_message->setObjectName(QStringLiteral("serverMessage"));
    // Enter in the message field sends just as the button beside it does.
    if (auto *edit = m_message->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, &LocalServerScreen::sendMessage);
    auto *send = button(QStringLiteral("ارسال"), QStringLiteral("send"), QColor(0x00, 0x89, 0x7B),
                        QStringLiteral("ارسال پیام نوتیفیکیشن همگانی برای تمام گارسون‌ها"), [this] { sendMessage(); }, "sendMessage");
    msgRow->addWidget(m_message, 1);
    msgRow->addWidget(send);
    ocol->addLayout(msgRow);
    column->addWidget(m_operations);

    // 5. Log.
    m_logCard = card(QStringLiteral("serverLog"));
    auto *lcol = new QVBoxLayout(m_logCard);
    auto *lhead = new QHBoxLayout;
    lhead->addWidget(heading(QStringLiteral("گزارش رویدادها و دریافت سفارشات سرور")), 1);
    m_badge = new QLabel;
    m_badge->setObjectName(QStringLiteral("logBadge"));
    m_badge->setStyleSheet(QStringLiteral("background:#FF7043;color:white;border-radius:9px;padding:2px 8px;"));
    lhead->addWidget(m_badge);
    auto *clear = new QPushButton(QStringLiteral("پاک‌سازی"));
    clear->setObjectName(QStringLiteral("clearLog"));
    clear->setToolTip(QStringLiteral("پاک‌سازی تمام گزارش‌های ثبت‌شده در حافظه"));
    // The log belongs to the app-wide provider and not to this page, so it is cleared there.
    connect(clear, &QPushButton::clicked, this, [] { ServerProvider::instance().clearLogs(); });
    lhead->addWidget(clear);
    lcol->addLayout(lhead);
    CustomTextField::Options fo;
    fo.hint = QStringLiteral("جستجو در پیام‌ها یا نام دستگاه...");
    fo.maxLength = 35;
    m_filter = new CustomTextField(fo);
    connect(m_filter, &CustomTextField::textChanged, this, [this](const QString &text) {
        // Spaces around the filter text are dropped, so typing only blanks filters nothing out by
        // itself. The refresh then filters the provider's whole log again, and shortening the text
        // brings lines back.
        m_filterText = text.trimmed();
        refresh();
    });
    m_filter->setObjectName(QStringLiteral("logFilter"));
    lcol->addWidget(m_filter);
    m_logModel = new PackLogModel(this);
    m_logModel->setDarkBackground(true);
    m_logView = new QListView;
    m_logView->setObjectName(QStringLiteral("logList"));
    m_logView->setModel(m_logModel);
    m_logView->setMaximumHeight(300);
    m_logView->setWordWrap(true);
    m_logView->setStyleSheet(QStringLiteral("QListView{background:#37474F;border:none;} QListView::item{border-bottom:1px solid #546E7A;padding:4px;}"));
    lcol->addWidget(m_logView);
    m_emptyLog = new QLabel(QStringLiteral("🕘 هنوز رویداد یا پیامی ثبت نشده است"));
    m_emptyLog->setObjectName(QStringLiteral("emptyLog"));
    m_emptyLog->setAlignment(Qt::AlignCenter);
    lcol->addWidget(m_emptyLog);
    column->addWidget(m_logCard);
    column->addStretch();
    frame->setBody(body);

    // Having the page as receiver ends the connection when the page is destroyed, which matters
    // because the provider lives on.
    connect(&ServerProvider::instance(), &ServerProvider::changed, this, &LocalServerScreen::refresh);
    ServerProvider &server = ServerProvider::instance();
    m_port->setText(QString::number(server.port()));
    m_address->setText(server.address());
    // Called by hand because no change has been signalled yet, and last because it touches widgets
    // from several cards, which must all exist by now.
    refresh();
    // Detect the address when none was chosen yet.
    QTimer::singleShot(0, this, [this] {
        // This runs from the event loop after the constructor has returned, and it reads the field
        // only then, so an address entered in the meantime is kept. An empty field and the
        // provider's default address both count as not chosen.
        const QString a = m_address->text().trimmed();
        if (a.isEmpty() || a == QLatin1String(ServerProvider::defaultAddress))
            autoDetectIp();
    });
}

// Gives none when the field's reading has no value and leaves the consequence to the caller:
// autoDetectIp falls back to the server's own port, while startOrStop refuses to go on.
std::optional<int> LocalServerScreen::portValue() const
{
    const TypedNumber typed = m_port->numberField()->reading();
    if (!typed.value)
        return std::nullopt;
    return int(*typed.value);
}

void LocalServerScreen::autoDetectIp()
{
    m_detecting = true;
    m_detect->setEnabled(false);
    const QString found = LocalAddress::detect();
    // When nothing was detected, both the field and the provider keep the address they had.
    if (!found.isEmpty()) {
        m_address->setText(found);
        // The port stays the server's own while the one typed is none.
        ServerProvider::instance().setIpAndPort(found, portValue().value_or(ServerProvider::instance().port()));
    }
    m_detecting = false;
    m_detect->setEnabled(true);
}

// Checks the fields, hands address and port to the provider and then asks it to switch state. The
// outcome is judged in the callback from what the provider reports by then.
void LocalServerScreen::startOrStop()
{
    // The card is found by the object name given in the constructor; a rename there has to be
    // repeated here.
    if (!CustomTextField::validateAll(this->findChild<QFrame *>(QStringLiteral("serverConfig"))))
        return;
    ServerProvider &server = ServerProvider::instance();
    const std::optional<int> typedPort = portValue();
    // Nothing has been passed to the provider at this point, so leaving here keeps its address and
    // port unchanged.
    if (!typedPort) {
        UserMessages::showSnack(this, QStringLiteral("پورت باید بین ۱ تا ۶۵۵۳۵ باشد"), SnackType::error);
        return;
    }
    const int port = *typedPort;
    // The callback captures this guarded pointer and not the page itself; it becomes null when the
    // page is destroyed, and the callback then does nothing.
    QPointer<LocalServerScreen> self(this);
    try {
        // Has to come before the start, since startOrCloseServer takes no address and works with
        // what the provider holds.
        server.setIpAndPort(m_address->text().trimmed(), port);
        server.initServer();
        // Read before the call because the call changes the state. A failed start and a normal
        // stop both end with a server that is not running, and only this value tells them apart in
        // the callback.
        const bool starting = !server.isRunning();
        server.startOrCloseServer([self, starting] {
            if (!self)
                return;
            ServerProvider &server = ServerProvider::instance();
            // The reason of an earlier attempt is dropped first, so that only a failure of this
            // one can set it again.
            self->m_startProblem.clear();
            if (server.isRunning()) {
                UserMessages::showSnack(self, QStringLiteral("سرور شبکه محلی با موفقیت راه‌اندازی شد"), SnackType::success);
            } else if (starting && !server.startError().isEmpty()) {
                // The address is not one of this machine's, or the port is taken: said
                // with the way out (this machine's own address, another port).
                const QString reason = LanMessages::startFailure(server.startFailure().value_or(LanMessages::StartFailure::other),
                                                                 server.address(), server.port(), LocalAddress::detect());
                // The handler gets the provider's own error text as the error, and the explanation
                // built above as the reason.
                ErrorHandler::errorManger(self, server.startError(),
                                          {.showSnackbar = true, .title = QStringLiteral("خطا در احراز آیپی سرور"), .reason = reason});
                // The status card keeps saying it until the next start.
                self->m_startProblem = reason;
                // Setting m_startProblem signals nothing, so the status card has to be redrawn by
                // hand to show it.
                self->refresh();
            } else {
                UserMessages::showSnack(self, QStringLiteral("سرور محلی متوقف شد"), SnackType::warning);
            }
        });
    } catch (const std::exception &e) {
        // Covers what is thrown before startOrCloseServer returns; a callback that runs later from
        // the event loop is outside this try. The page is checked here too, as it may have been
        // destroyed during the calls.
        if (self)
            ErrorHandler::errorManger(self, QString::fromUtf8(e.what()),
                                      {.showSnackbar = true, .title = QStringLiteral("خطا در راه‌اندازی سرور")});
    }
}

// Unlike startOrStop this only ever closes, and it reads neither the address nor the port. The
// cards follow through the provider's changed signal.
void LocalServerScreen::closeSocket()
{
    ServerProvider::instance().closeServer();
    UserMessages::showSnack(this, QStringLiteral("ارتباط سوکت سرور بسته شد"), SnackType::warning);
}

// Sends the current lists through the provider and shows the button as loading until the callback
// reports back.
void LocalServerScreen::pushLists()
{
    m_sending = true;
    // Set before the call, so that a callback arriving at once still finds the loading state to
    // clear.
    m_push->setLoading(true);
    QPointer<LocalServerScreen> self(this);
    ServerProvider::instance().pushLists([self](const QString &error) {
        if (!self)
            return;
        self->m_sending = false;
        self->m_push->setLoading(false);
        // An empty error text means success; otherwise the text goes to the error handler.
        if (error.isEmpty()) {
            UserMessages::showSnack(self, QStringLiteral("اطلاعات آیتم‌ها و کالاهایی به کاربران گارسون ارسال گردید"), SnackType::success);
        } else {
            ErrorHandler::errorManger(self, error, {.showSnackbar = true, .title = QStringLiteral("خطا در ارسال اطلاعات به کاربران")});
        }
    });
}

// Serves both the send button and Enter. Text that is blank after trimming is dropped without a
// message.
void LocalServerScreen::sendMessage()
{
    const QString text = m_message->text().trimmed();
    if (text.isEmpty())
        return;
    ServerProvider::instance().sendText(text);
    // Emptied once the text is handed over, so pressing Enter again does not send it twice.
    m_message->setText(QString());
    UserMessages::showSnack(this, QStringLiteral("پیام شما به کاربران ارسال شد"), SnackType::success);
}

// Redraws from the provider's present state without relying on what was shown before, so it may be
// called at any moment and repeatedly. It must not set the filter field's text, because that
// field's textChanged signal calls this method again.
void LocalServerScreen::refresh()
{
    ServerProvider &server = ServerProvider::instance();
    const bool running = server.isRunning();
    m_chipText->setText(running ? QStringLiteral("سرور فعال") : QStringLiteral("سرور غیرفعال"));
    m_chip->setToolTip(running ? QStringLiteral("سرور هم‌اکنون فعال است") : QStringLiteral("سرور متوقف می‌باشد"));
    m_chipDot->setStyleSheet(running ? QStringLiteral("background:#4CAF50;border-radius:5px;")
                                     : QStringLiteral("background:#E53935;border-radius:5px;"));
    if (running) {
        m_statusTitle->setText(QStringLiteral("🖥 سرور آنلاین و آماده دریافت سفارشات"));
        m_statusTitle->setStyleSheet(QStringLiteral("color:#66BB6A;"));
        // The address reads left to right inside the Persian line, in Persian digits.
        m_statusLine->setText(QStringLiteral("آدرس اتصال گارسون:  ")
                              + BidiText::path(utils::toPersianDigits(QStringLiteral("http://") + server.address()
                                                                      + QLatin1Char(':') + QString::number(server.listeningPort()))));
    } else {
        m_statusTitle->setText(QStringLiteral("🖥 سرور خاموش می‌باشد"));
        m_statusTitle->setStyleSheet(QStringLiteral("color:#FFB300;"));
        // After a failed start its reason takes the place of the usual hint.
        m_statusLine->setText(m_startProblem.isEmpty() ? QStringLiteral("برای شروع، آیپی را تایید کرده و سرور را روشن نمایید.")
                                                       : m_startProblem);
    }
    // One button carries both actions, so label, icon, colour and tooltip have to change together.
    // The stopped set repeats the values from the constructor; change them in both places.
    m_main->setLabel(running ? QStringLiteral("توقف سرور") : QStringLiteral("راه‌اندازی سرور"));
    m_main->setIconName(running ? QStringLiteral("power") : QStringLiteral("play_arrow"));
    m_main->setBgColor(running ? QColor(0xC6, 0x28, 0x28) : QColor(0x2E, 0x7D, 0x32));
    m_main->setToolTip(running ? QStringLiteral("توقف سرور و قطع ارتباط گارسون‌ها")
                               : QStringLiteral("شروع سرور و باز کردن پورت شبکه جهت اتصال گارسون‌ها"));
    // Closing, pushing, messaging and the log are offered only while the server runs.
    m_close->setVisible(running);
    m_operations->setVisible(running);
    m_logCard->setVisible(running);
    const QList<LanLogLine> &log = server.log();
    // Counts the whole log and not the filtered lines: with 12 lines of which 3 match, the badge
    // still stands for 12.
    m_badge->setText(utils::showCount(log.size()));
    // Depends on the whole log, not on the matches; otherwise a filter that matches nothing would
    // hide its own field and could not be changed back.
    m_filter->setVisible(!log.isEmpty());
    const QList<LanLogLine> shown = ServerProvider::shownLog(log, m_filterText);
    m_logModel->setLines(shown);
    m_logView->setVisible(!shown.isEmpty());
    // The opposite of the list's condition, so one of the two is shown. The notice therefore also
    // appears when the log has lines but none pass the filter.
    m_emptyLog->setVisible(shown.isEmpty());
}
