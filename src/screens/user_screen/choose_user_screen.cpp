/*
 * Lets a staff member pick a user tile and then enter by password or by SMS code, ending on the
 * home screen. m_selected drives the screen: a tap goes through selectUser, which stores the user,
 * resets m_flow and rebuilds both the tiles and the tabs. The code tab is a view of m_flow, so
 * code that changes the flow calls refreshCodeTab afterwards, and m_tick repeats that call while a
 * code is alive. Both ways of logging in meet in finishLogin. The tab widgets are replaced on each
 * rebuild, so their pointers may be null and are tested before use.
 */
#include "screens/user_screen/choose_user_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/kit_style.h"
#include "constants/user_messages.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "navigator.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/home_screen/widgets/layout_tools.h"
#include "screens/user_screen/panels/set_password_panel.h"
#include "screens/user_screen/services/staff_session.h"
#include "screens/user_screen/widgets/pass_text_field.h"
#include "screens/user_screen/widgets/user_tile.h"
#include "services/permission_rules.h"
#include "services/sms/sms_gateway.h"
#include "services/yurn_boxes.h"
#include "constants/bidi_text.h"

namespace {

// StrongFocus lets the button take focus by Tab as well as by click, so the form can be worked
// from the keyboard.
ActionButton *button(const QString &label, const QString &icon, const char *name, std::function<void()> action)
{
    ActionButtonOptions o;
    o.label = label;
    o.icon = icon;
    o.height = 38;
    auto *b = new ActionButton(std::move(action), o);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

ChooseUserScreen::ChooseUserScreen(QWidget *parent)
    : QWidget(parent), m_tick(new QTimer(this)), m_watcher(new BoxWatcher(this))
{
    setObjectName(QStringLiteral("chooseUserScreen"));
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(holder);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setStyleSheet(QStringLiteral("#loginCard{background:rgba(255,255,255,235);border-radius:20px;}"));
    card->setMaximumWidth(480);
    centre->addStretch();
    // The card's stretch of 10 against 0 on both sides lets it take the width first; past its 480
    // pixel maximum the rest goes to the side stretches, which keeps it centred.
    centre->addWidget(card, 10);
    centre->addStretch();
    scroll->setWidget(holder);
    // QScrollArea::setWidget switches autoFillBackground on, so it has to be turned off again
    // after that call; otherwise the holder would cover the gradient drawn in paintEvent.
    holder->setAutoFillBackground(false);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    auto *title = LayoutTools::boldLabel(QStringLiteral("انتخاب کاربر و ورود"), 1.3);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    m_userLine = new QLabel;
    m_userLine->setObjectName(QStringLiteral("selectedUserLine"));
    column->addWidget(m_userLine);
    auto *tabsBox = new QWidget;
    m_tabsHost = new QVBoxLayout(tabsBox);
    m_tabsHost->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tabsBox);
    auto *usersBox = new QWidget;
    m_usersColumn = new QVBoxLayout(usersBox);
    m_usersColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(usersBox);
    column->addStretch();

    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &ChooseUserScreen::refreshCodeTab);
    if (YurnBoxes::isOpen(YurnBoxes::userDb))
        m_watcher->watch(YurnBoxes::getUsers());
    // On a change in the users box the selected record is read again. The tabs are rebuilt only
    // when that user is gone, so a password or code being typed survives other edits. For a
    // removed user, choosing an empty id voids the code and makes a late gateway answer fail the
    // id test in sendCode.
    connect(m_watcher, &BoxWatcher::changed, this, [this] {
        if (m_selected) {
            if (const auto stored = StaffSession::storedUser(m_selected->userId))
                m_selected = stored;
            else {
                m_selected.reset();
                m_flow.chooseUser(QString());
                rebuildTabs();
            }
        }
        rebuildUsers();
    });
    rebuildUsers();
    rebuildTabs();

    // The log-in screen is the main program's: closing the window from here asks and
    // writes the exit backup as the shop record says, as it does from the home screen.
    if (MainWindow *window = MainWindow::instance())
        window->setPreventClose(true);
}

// Counts the tiles in the widget tree, not the records in the box; a null record has no tile.
int ChooseUserScreen::tileCount() const { return int(findChildren<UserTile *>().size()); }

void ChooseUserScreen::rebuildUsers()
{
    LayoutTools::clearLayout(m_usersColumn);
    // The check follows the clearing, so a closed box leaves an empty list and getUsers is not
    // called on it.
    if (!YurnBoxes::isOpen(YurnBoxes::userDb))
        return;
    for (const auto &u : YurnBoxes::getUsers().values()) {
        if (!u)
            continue;
        auto *tile = new UserTile(*u, m_selected && m_selected->userId == u->userId);
        // The tile's handler keeps its own copy of the record, so a tap does not depend on the box
        // still holding this object.
        const User user = *u;
        connect(tile, &UserTile::tapped, this, [this, user] { selectUser(user); });
        m_usersColumn->addWidget(tile, 0, Qt::AlignHCenter);
    }
}

// Prefers the record stored now over the one the tile was built with, and falls back to the latter
// if it is no longer stored. The flow must be switched to the new user before rebuildTabs, because
// that ends by drawing the flow's state.
void ChooseUserScreen::selectUser(const User &user)
{
    m_selected = StaffSession::storedUser(user.userId).value_or(user);
    m_flow.chooseUser(user.userId);
    rebuildUsers();
    rebuildTabs();
}

// Drops the old tabs and builds new ones for m_selected. The pointers are cleared first because
// they name widgets of the cleared layout, and the paths that return early or skip a field must
// leave them null. The timer is stopped here too; refreshCodeTab at the end starts it again if a
// code is still running.
void ChooseUserScreen::rebuildTabs()
{
    LayoutTools::clearLayout(m_tabsHost);
    m_tabs = nullptr;
    m_password = nullptr;
    m_remember = nullptr;
    m_code = nullptr;
    m_send = m_verify = nullptr;
    m_refused = nullptr;
    m_tick->stop();
    if (!m_selected) {
        m_userLine->setText(QString());
        m_userLine->hide();
        return;
    }
    m_userLine->setText(QStringLiteral("کاربر: ") + BidiText::isolate(m_selected->name));
    m_userLine->show();
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("loginTabs"));

    // Password tab.
    auto *passTab = new QWidget;
    auto *pc = new QVBoxLayout(passTab);
    // There are three cases: a user with a password gets the field, an administrator without one
    // gets a note that it must be set, and any other user without one gets just the button.
    if (m_selected->hasPassword()) {
        // The validator returns the message to show, or nullopt to accept. It reads the stored
        // record at the moment of checking, so a password changed since the tabs were built
        // counts. It may dereference m_selected because the selection is only reset together with
        // a rebuild that removes this field.
        m_password = new PassTextField(QStringLiteral("رمز ورود"), true, [this](const QString &typed) -> std::optional<QString> {
            const auto stored = StaffSession::storedUser(m_selected->userId).value_or(*m_selected);
            if (!stored.checkPassword(typed))
                return QStringLiteral("رمز اشتباه است");
            return std::nullopt;
        });
        m_password->setObjectName(QStringLiteral("loginPassword"));
        if (auto *edit = m_password->field()->lineEdit())
            connect(edit, &QLineEdit::returnPressed, this, [this] { logInWithPassword(); });
        pc->addWidget(m_password);
    } else if (PermissionRules::isAdministrator(m_selected->userType)) {
        auto *note = new QLabel(QStringLiteral("برای ادمین رمز ورود ضروری است؛ با «ورود» رمز را تنظیم کنید."));
        note->setObjectName(QStringLiteral("adminPasswordNote"));
        note->setWordWrap(true);
        pc->addWidget(note);
    }
    pc->addWidget(button(QStringLiteral("ورود"), QStringLiteral("done"), "passwordLogin", [this] { logInWithPassword(); }));
    m_remember = new QCheckBox(QStringLiteral("به یاد داشتن ورود"));
    m_remember->setObjectName(QStringLiteral("rememberLogin"));
    pc->addWidget(m_remember);
    pc->addStretch();
    m_tabs->addTab(passTab, QStringLiteral("ورود با پسوورد"));

    // Code tab.
    auto *codeTab = new QWidget;
    auto *cc = new QVBoxLayout(codeTab);
    // Without a configured gateway m_code, m_send and m_verify stay null, and that is what
    // refreshCodeTab and logInWithCode test. The setting is read when the tabs are built, so a
    // later change shows after the next rebuild.
    if (!PayamitoApi::isConfigured()) {
        auto *unset = new QLabel(QStringLiteral("ورود با پیامک تنظیم نشده است"));
        unset->setObjectName(QStringLiteral("smsNotSet"));
        unset->setAlignment(Qt::AlignCenter);
        cc->addWidget(unset);
    } else {
        auto *row = new QHBoxLayout;
        CustomTextFieldOptions o;
        o.label = QStringLiteral("کد ارسال شده");
        o.maxLength = 11;
        o.textFormat = TextFormatter::number;
        m_code = new CustomTextField(o);
        m_code->setObjectName(QStringLiteral("codeField"));
        row->addWidget(m_code, 1);
        m_send = button(QStringLiteral("ارسال کد"), QStringLiteral("share"), "sendCode", [this] { sendCode(); });
        row->addWidget(m_send);
        cc->addLayout(row);
        m_verify = button(QStringLiteral("احراز و ورود"), QStringLiteral("check_circle"), "codeLogin", [this] { logInWithCode(); });
        cc->addWidget(m_verify);
        m_refused = new QLabel(QStringLiteral("شماره تلفن کاربر صحیح نمی‌باشد"));
        m_refused->setObjectName(QStringLiteral("phoneRefused"));
        m_refused->setStyleSheet(QStringLiteral("color:#E53935;"));
        cc->addWidget(m_refused);
        if (auto *edit = m_code->lineEdit())
            connect(edit, &QLineEdit::returnPressed, this, [this] {
                // Enter works only while the verify button is shown, that is while a code is
                // alive. Without this test, Enter during a send would reach checkCode, which voids
                // the flow and loses the sending state.
                if (m_verify && m_verify->isVisible())
                    logInWithCode();
            });
    }
    cc->addStretch();
    m_tabs->addTab(codeTab, QStringLiteral("ورود با کد یک بار مصرف"));
    m_tabsHost->addWidget(m_tabs);
    refreshCodeTab();
}

// Redraws the code tab from the flow. Ticking first drops an expired code, so on the first tick
// after its 60 seconds the state reads none, the button gets its normal label back and the timer
// stops itself. While a code is alive the send button is disabled and carries the countdown. It
// does nothing more when the tab has no send button.
void ChooseUserScreen::refreshCodeTab()
{
    m_flow.tick();
    if (!m_send)
        return;
    const auto state = m_flow.state();
    m_verify->setVisible(state == LoginFlow::SendState::sent);
    m_refused->setVisible(state == LoginFlow::SendState::refused);
    m_send->setLoading(state == LoginFlow::SendState::sending);
    if (state == LoginFlow::SendState::sent) {
        m_send->setDisable(true);
        m_send->setLabel(m_flow.countdownText());
        // Restarting a running QTimer would begin its interval anew, so it is started only when
        // idle.
        if (!m_tick->isActive())
            m_tick->start();
    } else {
        m_send->setDisable(false);
        m_send->setLabel(QStringLiteral("ارسال کد"));
        m_tick->stop();
    }
}

void ChooseUserScreen::sendCode()
{
    // The button is not disabled while sending, so this guard is what stops a second request; it
    // also refuses one during the countdown.
    if (!m_selected || m_flow.sending() || m_flow.countdownRunning())
        return;
    const auto number = m_flow.beginSend(m_selected->phone);
    // Refreshed before the return so that both outcomes are drawn: loading for a usable number,
    // the refusal line for an unusable one.
    refreshCodeTab();
    if (!number)
        return;
    QPointer<ChooseUserScreen> self(this);
    // The id is copied because the selection may change before the gateway answers. An answer for
    // user A that arrives after B was chosen is dropped, so A's code cannot open B's account. The
    // QPointer covers the screen being destroyed meanwhile.
    const QString userId = m_selected->userId;
    try {
        PayamitoApi::sentMessage(this, *number, QStringLiteral("789888"), [self, userId](const SmsGateway::Result &result) {
            if (!self || self->m_flow.userId() != userId)
                return;
            if (result && result->value(QStringLiteral("isRight")).toBool())
                self->m_flow.sendFinished(result->value(QStringLiteral("authCode")).toString());
            else
                self->m_flow.sendFinished(std::nullopt);
            self->refreshCodeTab();
        });
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("خطا در ارسال کد!")});
        // Leaves the sending state; otherwise the guard at the top of sendCode would refuse
        // further attempts for this user.
        m_flow.sendFailed();
        refreshCodeTab();
    }
}

// Works on the stored record, not on the copy taken at selection. False means not logged in yet:
// for an administrator without a password the panel has just been opened, and the login follows
// from its closedWith signal.
bool ChooseUserScreen::logInWithPassword()
{
    if (!m_selected)
        return false;
    const User stored = StaffSession::storedUser(m_selected->userId).value_or(*m_selected);
    if (!stored.hasPassword() && PermissionRules::isAdministrator(stored.userType)) {
        // An administrator sets a password before the first login.
        if (m_panel)
            return false;
        auto *panel = new SetPasswordPanel(window());
        panel->setAttribute(Qt::WA_DeleteOnClose);
        m_panel = panel;
        QPointer<ChooseUserScreen> self(this);
        // Read now, since the checkbox may have been replaced by a rebuild by the time the panel
        // closes.
        const bool remember = m_remember && m_remember->isChecked();
        connect(panel, &CustomDialog::closedWith, this, [self, stored, remember](const QVariant &value) {
            // A password arrives as a string; closing the panel any other way gives another type
            // and leaves the user logged out.
            if (!self || value.typeId() != QMetaType::QString)
                return;
            User updated = stored;
            updated.setPassword(value.toString());
            try {
                // The password is stored before the login, and a failed write ends here, so an
                // administrator does not get in with a password that was not saved.
                YurnBoxes::getUsers().put(yurn::Key(updated.userId.toStdString()), std::make_shared<User>(updated));
            } catch (const std::exception &e) {
                ErrorHandler::errorManger(self, e, {.showSnackbar = true, .title = QStringLiteral("خطا در ذخیره رمز")});
                return;
            }
            self->finishLogin(updated, remember);
        });
        panel->showOver();
        return false;
    }
    if (m_password && !m_password->validate())
        return false;
    return finishLogin(stored, m_remember && m_remember->isChecked());
}

bool ChooseUserScreen::logInWithCode()
{
    if (!m_selected || !m_code)
        return false;
    const auto check = m_flow.checkCode(m_code->text());
    if (check != LoginFlow::CodeCheck::ok) {
        UserMessages::showSnack(this, LoginFlow::message(check), SnackType::error);
        refreshCodeTab();
        return false;
    }
    // The remember box belongs to the password tab; a code login passes true whatever it shows.
    return finishLogin(*m_selected, true);
}

// Opens the session first and navigates after it, so a login that throws leaves the user on this
// screen with a message. The result tells of the session alone: without a navigator it is still
// true.
bool ChooseUserScreen::finishLogin(const User &user, bool remember)
{
    try {
        StaffSession::logIn(user, remember);
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("خطا در ورود")});
        return false;
    }
    if (RouteNavigator *nav = RouteNavigator::instance())
        nav->openAndRemoveAll(QStringLiteral("/home-screen"));
    return true;
}

void ChooseUserScreen::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Painted before the base class and the children, and seen around the card because the scroll
    // viewport and holder do not fill their backgrounds.
    p.fillRect(rect(), KitStyle::brandGradient(rect()));
    QWidget::paintEvent(event);
}
