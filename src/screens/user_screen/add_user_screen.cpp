/*
 * Edits one staff user, new or existing, and stores the result in the user box. A context built
 * from the argument and the current session decides what is shown, enabled and allowed, and the
 * same rules are asked again when an action runs. Text stays in the fields, while the role, the
 * picture path and a new password are held in members that the widgets' callbacks set. Saving
 * normalizes the phone, validates the fields, checks the rules, stores the record, then updates
 * the logged-in user and closes the page. The role and password editors open separately and report
 * back through callbacks guarded against this screen being gone.
 */
#include "screens/user_screen/add_user_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common/time/clock.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/drop_list_model.h"
#include "common/image/item_image_holder.h"
#include "common/widgets/kit_style.h"
#include "constants/user_messages.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "models/record_id.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "screens/user_screen/panels/set_password_panel.h"
#include "screens/user_screen/services/picture_files.h"
#include "screens/user_screen/services/staff_session.h"
#include "screens/user_screen/services/staff_tools.h"
#include "screens/user_screen/widgets/pass_text_field.h"
#include "services/address.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"

namespace {

// The object name is the key by which field() finds the text field later, so it must match the
// names used when filling and saving.
CustomTextField *textField(const char *name, const QString &label, int lines, int maxLength, bool required,
                           FieldValidator::ExtraCheck extra = {}, TextFormatter format = TextFormatter::normal)
{
    CustomTextFieldOptions o;
    o.label = label;
    o.maxLine = lines;
    o.maxLength = maxLength;
    o.validate = required;
    o.extraValidate = std::move(extra);
    o.textFormat = format;
    auto *f = new CustomTextField(o);
    f->setObjectName(QLatin1String(name));
    return f;
}

// Strong focus lets the button be reached with Tab as well as by a click.
ActionButton *actionButton(const QString &label, const QString &icon, const char *name, std::function<void()> action,
                           QColor color = KitStyle::accent())
{
    ActionButtonOptions o;
    o.label = label;
    o.icon = icon;
    o.height = 36;
    o.bgColor = color;
    auto *b = new ActionButton(std::move(action), o);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

// An argument holding a User means editing; anything else, including an empty one, means a new
// user. From there on the context's own edited user counts, not the argument.
AddUserScreen::AddUserScreen(const QVariant &argument, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addUserScreen"));
    std::optional<User> edited;
    if (argument.metaType() == QMetaType::fromType<User>())
        edited = argument.value<User>();
    m_ctx = StaffSession::editorContext(edited);
    const bool isNew = !m_ctx.edited;

    QList<QWidget *> actions;
    // The app bar is made before the access check below, so the right to open the editor is tested
    // here too; otherwise a refused visitor could still get the delete button.
    if (UserEditorRules::mayOpen(m_ctx) && UserEditorRules::showsDelete(m_ctx)) {
        m_delete = actionButton(QStringLiteral("حذف کاربر"), QStringLiteral("delete"), "deleteUser", [this] { askDelete(); },
                                QColor(0xE5, 0x39, 0x35));
        actions << m_delete;
    }
    auto *frame = new ScreenFrame(isNew ? QStringLiteral("افزودن کاربر") : QStringLiteral("ویرایش کاربر"), actions, this);
    QVBoxLayout *column = frame->setCardBody(450, 16, 8);

    // A refused visitor gets just the message. The early return leaves the widget pointers null
    // and the field list empty, which is why saveUser() tests m_denied before it touches a field.
    if (!UserEditorRules::mayOpen(m_ctx)) {
        m_denied = true;
        auto *denied = new QLabel(QStringLiteral("شما اجازه دسترسی به این بخش را ندارید."));
        denied->setObjectName(QStringLiteral("userEditorDenied"));
        denied->setAlignment(Qt::AlignCenter);
        column->addWidget(denied);
        return;
    }

    m_holder = new ItemImageHolder(std::nullopt, [this](const std::optional<QString> &path) { setPicturePath(path); });
    m_holder->setObjectName(QStringLiteral("userPicture"));
    m_holder->setFixedSize(267, 150);
    column->addWidget(m_holder, 0, Qt::AlignHCenter);

    auto *roleRow = new QHBoxLayout;
    roleRow->addWidget(new QLabel(QStringLiteral("نقش کاربر")));
    // Set before the role list is made, since the list takes it as its starting selection.
    m_selectedType = UserEditorRules::initialRole(m_ctx);
    DropListModelOptions ro;
    ro.width = 160;
    ro.translatedList = UserEditorRules::shownRoles(UserEditorRules::roleChoices(m_ctx));
    // The list works with the role values as stored; the texts shown come from a second list made
    // from the same choices, so the two must stay in the same order.
    m_roles = new DropListModel(UserEditorRules::roleChoices(m_ctx), [this](const QString &v) { setSelectedUserType(v); },
                                m_selectedType, ro);
    m_roles->setObjectName(QStringLiteral("roleMenu"));
    m_roles->setEnabled(UserEditorRules::mayPickRole(m_ctx));
    roleRow->addWidget(m_roles);
    roleRow->addStretch();
    if (UserEditorRules::mayOpenRoleEditor(m_ctx))
        roleRow->addWidget(actionButton(QStringLiteral("مدیریت نقش‌ها"), QStringLiteral("settings"), "openRoles",
                                        [this] { openRoleEditor(); }));
    column->addLayout(roleRow);

    // A name of blanks, such as three spaces, trims to nothing and is refused. Returning nullopt
    // means the text passes.
    column->addWidget(textField("name", QStringLiteral("نام"), 1, 35, true, [](const QString &t) -> std::optional<QString> {
        if (t.trimmed().isEmpty())
            return QStringLiteral(" ضروری !");
        return std::nullopt;
    }));
    column->addWidget(textField("email", QStringLiteral("ایمیل"), 1, 35, false));
    column->addWidget(textField("phone", QStringLiteral("شماره تلفن"), 1, 11, true,
                                [](const QString &t) { return UserEditorRules::phoneError(t); }, TextFormatter::number));
    column->addWidget(textField("userName", QStringLiteral("نام کاربری"), 1, 35, false));
    auto *passRow = new QHBoxLayout;
    auto *change = actionButton(QStringLiteral("تغییر"), QStringLiteral("edit"), "changePassword", [this] { openPasswordPanel(); });
    change->setDisable(!UserEditorRules::maySetPassword(m_ctx));
    passRow->addWidget(change);
    m_password = new PassTextField(QStringLiteral("رمز"), false);
    m_password->setObjectName(QStringLiteral("password"));
    passRow->addWidget(m_password, 1);
    column->addLayout(passRow);
    column->addWidget(textField("description", QStringLiteral("توضیحات"), 4, 120, false));
    // Runs after the last text field is added, because field() searches just what is gathered
    // here. The password's inner field is left out, as its value travels through m_newPassword.
    for (auto *f : findChildren<CustomTextField *>())
        if (f->parentWidget() && f != m_password->field())
            m_fields.append(f);

    column->addWidget(actionButton(isNew ? QStringLiteral("افزودن کاربر") : QStringLiteral("ذخیره تغییرات"),
                                   QStringLiteral("done"), "saveUser", [this] { saveUser(); }),
                      0, Qt::AlignHCenter);

    // Filling has to follow the gathering above, since field() would return null before it. The
    // password is not filled in. Setting the picture also sets m_picture, so an untouched picture
    // compares equal to the stored one when saving.
    if (m_ctx.edited) {
        const User &u = *m_ctx.edited;
        field(QStringLiteral("name"))->setText(u.name);
        field(QStringLiteral("email"))->setText(u.email.value_or(QString()));
        field(QStringLiteral("phone"))->setText(StaffPhone::display(u.phone));
        field(QStringLiteral("userName"))->setText(u.userName.value_or(QString()));
        field(QStringLiteral("description"))->setText(u.description.value_or(QString()));
        setPicturePath(u.image);
    }
}

// Null for an unknown name, for "password" and on a refused screen.
CustomTextField *AddUserScreen::field(const QString &objectName) const
{
    for (auto *f : m_fields)
        if (f->objectName() == objectName)
            return f;
    return nullptr;
}

// Serves both the list's callback and outside callers; a role that is not among the current
// choices is ignored, leaving the selection as it was.
void AddUserScreen::setSelectedUserType(const QString &type)
{
    if (!UserEditorRules::roleChoices(m_ctx).contains(type))
        return;
    m_selectedType = type;
    m_roles->setSelectedValue(type);
}

// Just remembers and shows the path; PictureFiles::keep is not called until saving.
void AddUserScreen::setPicturePath(const std::optional<QString> &path)
{
    m_picture = path;
    if (m_holder)
        m_holder->setPath(path);
}

// Rebuilds the context for the same user after the role editor was open. If the selected role is
// no longer offered, the first choice replaces it, or an empty string when there are none.
void AddUserScreen::refreshRoles()
{
    const auto edited = m_ctx.edited;
    m_ctx = StaffSession::editorContext(edited);
    const QStringList choices = UserEditorRules::roleChoices(m_ctx);
    m_roles->setItems(choices, UserEditorRules::shownRoles(choices));
    if (!choices.contains(m_selectedType))
        m_selectedType = choices.value(0);
    m_roles->setSelectedValue(m_selectedType);
}

void AddUserScreen::openRoleEditor()
{
    QPointer<AddUserScreen> self(this);
    utils::goTo(this, QStringLiteral("/user-types-screen"), QVariant(), [self](const std::optional<QVariant> &) {
        if (self)
            self->refreshRoles();
    });
}

void AddUserScreen::openPasswordPanel()
{
    // The button is disabled without this right, but the method is public and so checks again; a
    // panel that is still open blocks a second one.
    if (!UserEditorRules::maySetPassword(m_ctx) || m_panel)
        return;
    auto *panel = new SetPasswordPanel(window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    m_panel = panel;
    QPointer<AddUserScreen> self(this);
    connect(panel, &CustomDialog::closedWith, this, [self](const QVariant &value) {
        // Just a string result counts. Closing the panel with an empty value leaves an earlier new
        // password in place.
        if (!self || value.typeId() != QMetaType::QString)
            return;
        // This member is what saveUser() puts in the form; without a new password it stays
        // nullopt.
        self->m_newPassword = value.toString();
        self->m_password->setText(value.toString());
    });
    panel->showOver();
}

// Nothing is stored until the validation and the rules have passed, and each failure returns false
// with the editor still open and its input intact.
bool AddUserScreen::saveUser()
{
    if (m_denied)
        return false;
    CustomTextField *phone = field(QStringLiteral("phone"));
    // Done before validation so that the checks and the form see the normalized number. Text that
    // cannot be normalized stays as typed for the validators to judge.
    if (const auto number = StaffPhone::normalize(phone->text()))
        phone->setText(*number);
    if (!CustomTextField::validateAll(this))
        return false;
    // The values follow the order of UserForm's members. The picture stays nullopt until the form
    // is accepted, so no file is kept for a refused one.
    UserForm form{field(QStringLiteral("name"))->text(),  field(QStringLiteral("userName"))->text(),
                  field(QStringLiteral("email"))->text(), phone->text(),
                  field(QStringLiteral("description"))->text(), m_selectedType, m_newPassword, std::nullopt};
    if (const auto error = UserEditorRules::saveError(m_ctx, form)) {
        UserMessages::showSnack(this, *error, SnackType::warning);
        return false;
    }
    // The record is read again from storage instead of using the copy the editor opened with, so
    // the old picture and the build start from what is stored now. A new user has none.
    const std::optional<User> stored = m_ctx.edited ? StaffSession::storedUser(m_ctx.edited->userId) : std::nullopt;
    const std::optional<QString> oldImage = stored ? stored->image : std::nullopt;
    // An unchanged picture passes through as it is: a new user without one compares nullopt with
    // nullopt and no file work happens. A changed one goes through PictureFiles::keep with the
    // profile directory.
    form.image = m_picture == oldImage ? m_picture
                                       : PictureFiles::keep(m_picture, Address::profileDirectory().value_or(QString()));
    const QDateTime now = Clock::now();
    // The first staff user of the main program: whoever creates it is logged in as it,
    // since from now on every guarded screen asks for a logged-in user.
    const bool firstAccount = !m_ctx.waiterEdition && !m_ctx.edited && YurnBoxes::getUsers().isEmpty();
    // Declared outside the try because the session update below needs it. The first-account test
    // above has to come before the put, after which the box would no longer be empty.
    User saved;
    try {
        // Milliseconds times 1000 give the microseconds that fromMicros takes: 1,500 ms becomes
        // 1,500,000.
        saved = UserEditorRules::build(m_ctx, stored, form, DateTimes::fromMicros(now.toMSecsSinceEpoch() * 1000),
                                       newRecordId());
        YurnBoxes::getUsers().put(yurn::Key(saved.userId.toStdString()), std::make_shared<User>(saved));
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("خطا در ذخیره کاربر")});
        return false;
    }
    UserProvider &provider = AppProviders::user();
    // The saved user becomes the active one in the waiter edition, as the first account, or when
    // it already was the active one, so the session does not keep old data. Editing somebody else
    // leaves the session alone.
    if (m_ctx.waiterEdition || firstAccount || (provider.activeUser && provider.activeUser->userId == saved.userId))
        provider.setUser(saved);
    if (!m_ctx.edited)
        UserMessages::showSnack(this, QStringLiteral("کاربر جدید ایجاد شد!"), SnackType::success);
    closeEditor();
    return true;
}

// Deletes after a confirmation. A new user has nothing to delete, an open alert blocks a second
// one, and the permission is asked for before the question appears.
void AddUserScreen::askDelete()
{
    if (!m_ctx.edited || m_alert || !UserEditorRules::showsDelete(m_ctx))
        return;
    if (!UserTools::userPermission(this, QStringLiteral("deleteUser")))
        return;
    QPointer<AddUserScreen> self(this);
    // A copy, so the callback deletes the user the question was asked about, whatever happens to
    // the context meanwhile.
    const User user = *m_ctx.edited;
    auto *alert = new CustomAlert(
        QStringLiteral("آیا از حذف کاربر مطمئن هستید؟"),
        [self, user] {
            if (!self)
                return;
            try {
                // The session's memory of the user goes first; if that throws, the record is not
                // deleted. On either failure the alert closes with false and the editor stays
                // open.
                StaffSession::forget(user.userId);
                YurnBoxes::getUsers().deleteKey(yurn::Key(user.userId.toStdString()));
            } catch (const std::exception &e) {
                ErrorHandler::errorManger(self, e, {.showSnackbar = true, .title = QStringLiteral("خطا در حذف کاربر")});
                if (self->m_alert)
                    self->m_alert->closeWith(false);
                return;
            }
            // Reached after a successful deletion, so a failed one does not log anybody out.
            UserProvider &provider = AppProviders::user();
            if (provider.activeUser && provider.activeUser->userId == user.userId)
                provider.setUser(std::nullopt);
            if (self->m_alert)
                self->m_alert->closeWith(true);
            self->closeEditor();
        },
        {}, nullptr, window());
    // Deletion on close turns m_alert null, which lets the question be asked again.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = alert;
    alert->open();
}

void AddUserScreen::closeEditor()
{
    // Pops just when this screen's page is the current one, so another page on top is not closed
    // by mistake. The null test keeps a missing current page from matching a screen that has no
    // page.
    if (RouteNavigator *nav = RouteNavigator::instance())
        if (nav->currentPage() && nav->currentPage() == RoutePage::pageOf(this))
            nav->pop(false);
}

void AddUserScreen::keyPressEvent(QKeyEvent *event)
{
    // Enter saves from the single-line fields, but in a multi-line editor it has to stay a line
    // break.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !qobject_cast<QPlainTextEdit *>(focusWidget())) {
        saveUser();
        return;
    }
    QWidget::keyPressEvent(event);
}
