/*
 * Lets a staff manager add, delete and select roles and tick what the selected one may do. Edits
 * go to a RoleEditorModel in memory, and rebuild() then redraws chips and panel from it, so the
 * widgets hold no state of their own. The shop record is written when the route page signals that
 * it is leaving or storing. Access is checked once, in the constructor, and a refused user sees a
 * message instead of the editor.
 */
#include "screens/user_screen/user_types_screen.h"
#include "common/widgets/plain_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/check_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/empty_holder.h"
#include "common/widgets/flow_layout.h"
#include "constants/error_handler.h"
#include "constants/global_task.h"
#include "models/shop.h"
#include "navigator.h"
#include "screens/home_screen/widgets/layout_tools.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "screens/user_screen/services/role_editor_model.h"
#include "screens/user_screen/services/staff_session.h"
#include "services/permission_rules.h"
#include "services/yurn_boxes.h"

namespace {

// Gives null while the shop box is closed, and both callers handle that: the constructor starts
// the model without stored roles, and storeRoles reports false.
std::shared_ptr<Shop> storedShop()
{
    if (!YurnBoxes::isOpen(YurnBoxes::shopDb))
        return nullptr;
    return YurnBoxes::getShopInfo().get(yurn::Key(Shop::storageKey));
}

// A role's chip: white name on the brand orange when selected, grey otherwise.
QPushButton *ruleLabel(const QString &name, bool selected, std::function<void()> onTap)
{
    auto *chip = new QPushButton(PlainTexts::buttonText(name));
    chip->setObjectName(QStringLiteral("ruleLabel"));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral("QPushButton{color:white;background:%1;border-radius:12px;padding:6px 14px;}"
                                       "QPushButton:focus{border:2px solid #263238;}")
                            .arg(selected ? QStringLiteral("#ED921B") : QStringLiteral("#9E9E9E")));
    // The chip is its own context object, so the connection ends with it when a rebuild replaces
    // it.
    QObject::connect(chip, &QPushButton::clicked, chip, std::move(onTap));
    return chip;
}

} // namespace

UserTypesScreen::UserTypesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("userTypesScreen"));
    auto shop = storedShop();
    // Created before the permission check, so the model exists on the refused path too.
    m_model = std::make_unique<RoleEditorModel>(shop ? shop->userTypes : std::nullopt);
    auto *frame = new ScreenFrame(QStringLiteral("مدیریت نقش‌ها"), {}, this);
    QVBoxLayout *column = frame->setCardBody(560, 16, 10);

    // Setting m_saved makes saveData() return at once, so leaving a refused screen does not store
    // through it. The name field and m_body are not built on this path, and addRole() and
    // rebuild() depend on them.
    if (!UserEditorRules::mayOpenRoleEditor(StaffSession::editorContext(std::nullopt))) {
        m_denied = true;
        m_saved = true;
        auto *denied = new QLabel(QStringLiteral("شما اجازه دسترسی به این بخش را ندارید."));
        denied->setObjectName(QStringLiteral("rolesDenied"));
        denied->setAlignment(Qt::AlignCenter);
        column->addWidget(denied);
        return;
    }

    auto *addRow = new QHBoxLayout;
    CustomTextFieldOptions o;
    o.label = QStringLiteral("نام نقش");
    o.maxLength = 20;
    m_name = new CustomTextField(o);
    m_name->setObjectName(QStringLiteral("roleName"));
    addRow->addWidget(m_name, 1);
    ActionButtonOptions bo;
    bo.label = QStringLiteral("افزودن به نقش‌ها");
    bo.icon = QStringLiteral("add");
    bo.height = 36;
    auto *add = new ActionButton([this] { addRole(); }, bo);
    add->setObjectName(QStringLiteral("addRole"));
    addRow->addWidget(add);
    column->addLayout(addRow);
    // Enter in the name field does the same as the add button.
    if (m_name->lineEdit())
        connect(m_name->lineEdit(), &QLineEdit::returnPressed, this, [this] { addRole(); });

    // Holds what rebuild() replaces. The name field stays outside it, so typed text and focus
    // survive a redraw.
    auto *bodyBox = new QWidget;
    m_body = new QVBoxLayout(bodyBox);
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodyBox);
    rebuild();
}

// Destroying the unique_ptr needs the complete RoleEditorModel, which is included here.
UserTypesScreen::~UserTypesScreen() = default;

// Runs each time the screen is shown, so without UniqueConnection a second showing would make each
// signal store twice. That flag works with member functions but not with lambdas, so keep the
// slots as they are.
void UserTypesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (RoutePage *page = RoutePage::pageOf(this)) {
        connect(page, &RoutePage::leaving, this, &UserTypesScreen::saveData, Qt::UniqueConnection);
        // Before the exit backup: the roles are stored and the screen goes on.
        connect(page, &RoutePage::storing, this, &UserTypesScreen::storeRoles, Qt::UniqueConnection);
    }
}

// A refused name stays in the field to be corrected, with the reason above the roles. Success
// clears both; the new role appears as a chip but is not selected.
bool UserTypesScreen::addRole()
{
    const auto result = m_model->add(m_name->text());
    if (result != RoleEditorModel::AddResult::added) {
        m_refusal = RoleEditorModel::message(result);
        rebuild();
        return false;
    }
    m_refusal.clear();
    m_name->setText(QString());
    rebuild();
    return true;
}

// The index is a position in the model's list, as captured by the chips of the latest rebuild.
void UserTypesScreen::selectRole(int index)
{
    m_model->select(index);
    rebuild();
}

void UserTypesScreen::setAllowed(const QString &id, bool allowed)
{
    m_model->setAllowed(id, allowed);
    // The check boxes are drawn again from the model, so they show what it holds and not what was
    // clicked.
    rebuild();
}

void UserTypesScreen::askDeleteRole()
{
    const auto role = m_model->selectedRole();
    // Needs a selected role to name in the question, and does not ask while m_alert is set.
    if (!role || m_alert)
        return;
    // The alert is given the window and not this screen, so its callback may run after the screen
    // is gone; the QPointer is then null.
    QPointer<UserTypesScreen> self(this);
    auto *alert = new CustomAlert(
        QStringLiteral("آیا از حذف نقش ") + role->value(QStringLiteral("name")).toString() + QStringLiteral(" مطمئن هستید؟"),
        [self] {
            if (!self)
                return;
            // The model moves the selection to the first role left, so the redraw after it shows
            // that role's panel.
            self->m_model->removeSelected();
            self->rebuild();
            if (self->m_alert)
                self->m_alert->closeWith(true);
        },
        {}, nullptr, window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = alert;
    alert->open();
}

// Stores once on leaving. m_saved is set before the write, so a repeated signal returns true
// without storing again.
bool UserTypesScreen::saveData()
{
    if (m_saved)
        return true;
    m_saved = true;
    return storeRoles();
}

// Ignores m_saved and leaves it unset, so a store before the exit backup does not stop later edits
// from being saved on leaving.
bool UserTypesScreen::storeRoles()
{
    // The shop is read afresh and only its roles are replaced, so other fields changed since the
    // screen opened are kept.
    auto shop = storedShop();
    if (!shop)
        return false;
    try {
        // The change goes into a copy, since the comparison below needs the record as it was.
        auto copy = std::make_shared<Shop>(*shop);
        copy->userTypes = m_model->toStore();
        // A store that changes nothing writes nothing.
        if (*copy == *shop)
            return true;
        YurnBoxes::getShopInfo().put(yurn::Key(Shop::storageKey), copy);
    } catch (const std::exception &e) {
        // A failed write is reported and turned into false, so no std::exception leaves a slot
        // that a signal called. The global context is used because this screen may already be on
        // its way out.
        ErrorHandler::errorManger(GlobalTask::context(), e,
                                  {.showSnackbar = true, .title = QStringLiteral("خطا در ذخیره نقش‌ها")});
        return false;
    }
    return true;
}

// Draws from top to bottom: the refusal if any, then either the empty notice or the chips with the
// panel of the selected role.
void UserTypesScreen::rebuild()
{
    LayoutTools::clearLayout(m_body);
    if (!m_refusal.isEmpty()) {
        auto *refusal = new QLabel(m_refusal);
        refusal->setObjectName(QStringLiteral("roleRefusal"));
        refusal->setStyleSheet(QStringLiteral("color:#E53935;"));
        m_body->addWidget(refusal);
    }
    const auto &roles = m_model->roles();
    if (roles.isEmpty()) {
        EmptyHolderOptions o;
        o.height = 160;
        auto *empty = new EmptyHolder(QStringLiteral("نقش کاربری یافت نشد"), QStringLiteral("person"), o);
        empty->setObjectName(QStringLiteral("noRoles"));
        m_body->addWidget(empty);
        // Returns only after the refusal was added, so a refused name is explained even with no
        // roles.
        return;
    }
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *chips = new QVBoxLayout;
    // Each chip captures its own index by value. Adding and deleting both rebuild, so the captured
    // positions keep matching the model's list.
    for (int i = 0; i < roles.size(); ++i)
        chips->addWidget(ruleLabel(roles.at(i).value(QStringLiteral("name")).toString(), i == m_model->selectedIndex(),
                                   [this, i] { selectRole(i); }));
    // Pushes the chips to the top when the panel beside them is taller.
    chips->addStretch();
    row->addLayout(chips);

    // With no role selected the panel is left out and only the chips appear.
    if (const auto role = m_model->selectedRole()) {
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("rolePanel"));
        auto *pc = new QVBoxLayout(panel);
        auto *head = new QHBoxLayout;
        auto *title = LayoutTools::boldLabel(role->value(QStringLiteral("name")).toString(), 1.1);
        title->setObjectName(QStringLiteral("selectedRoleName"));
        head->addWidget(title, 1);
        ActionButtonOptions bo;
        bo.label = QStringLiteral("حذف نقش");
        bo.icon = QStringLiteral("delete");
        bo.bgColor = QColor(0xE5, 0x39, 0x35);
        auto *del = new ActionButton([this] { askDeleteRole(); }, bo);
        del->setObjectName(QStringLiteral("deleteRole"));
        head->addWidget(del);
        pc->addLayout(head);
        pc->addWidget(new QLabel(QStringLiteral("  دسترسی‌ها :")));
        auto *wrap = new QWidget;
        auto *flow = new FlowLayout(6, 6, wrap);
        // One box for each entry of the permission table. A tick means allowed although the role
        // stores denials: with routes holding only "a", the box for "a" is empty and the others
        // are ticked.
        for (const auto &entry : PermissionRules::permissionTable()) {
            const QString id = entry.id;
            auto *check = new CheckButton(entry.label, m_model->allows(id), [this, id](bool v) { setAllowed(id, v); });
            check->setProperty("permissionId", id);
            flow->addWidget(check);
        }
        pc->addWidget(wrap);
        row->addWidget(panel, 1);
    }
    m_body->addWidget(box);
}
