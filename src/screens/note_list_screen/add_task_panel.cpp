/*
 * Collects a title, a text and a deadline and stores them as a note. The widgets are made first by
 * buildParts(), because the base dialog wants its content and action button at construction; the
 * private constructor then keeps the pointers and connects the handlers. Adding runs save(), which
 * validates, builds the note and writes it under an error guard, and the dialog closes only when
 * that returns true.
 */
#include "screens/note_list_screen/add_task_panel.h"

#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "common/time/time.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_text_field.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "screens/note_list_screen/to_do_tools.h"
#include "services/yurn_boxes.h"

namespace {

CustomDialogOptions optionsWith(ActionButton *add)
{
    CustomDialogOptions o;
    o.actions = {add};
    return o;
}

} // namespace

// Static, since it runs before the dialog exists. The fields and the deadline button end up inside
// `content`, while the add button stays outside it and is handed to the dialog as an action.
AddTaskPanel::Parts AddTaskPanel::buildParts()
{
    Parts parts;
    parts.content = new QWidget;
    auto *column = new QVBoxLayout(parts.content);
    CustomTextFieldOptions t;
    t.label = QStringLiteral("عنوان");
    t.maxLength = 100;
    t.validate = true;
    // A title of blanks alone is no title: it would be a blank card.
    t.extraValidate = [](const QString &text) -> std::optional<QString> {
        // Trimming serves this test only; save() passes the title on as it was typed.
        if (text.trimmed().isEmpty())
            return FieldValidator::requiredMessage();
        return std::nullopt;
    };
    parts.title = new CustomTextField(t);
    parts.title->setObjectName(QStringLiteral("noteTitle"));
    column->addWidget(parts.title);
    CustomTextFieldOptions s;
    s.label = QStringLiteral("زیرنویس");
    s.maxLine = 5;
    s.maxLength = 400;
    parts.text = new CustomTextField(s);
    parts.text->setObjectName(QStringLiteral("noteText"));
    column->addWidget(parts.text);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("تاریخ یادآوری:")));
    parts.deadline = new QPushButton;
    parts.deadline->setObjectName(QStringLiteral("noteDeadline"));
    parts.deadline->setFlat(true);
    parts.deadline->setCursor(Qt::PointingHandCursor);
    // Not a default button: Enter in the title must not open the date picker.
    parts.deadline->setAutoDefault(false);
    parts.deadline->setDefault(false);
    row->addWidget(parts.deadline);
    row->addStretch();
    column->addLayout(row);
    ActionButtonOptions a;
    a.label = QStringLiteral("افزودن یادداشت");
    a.icon = QStringLiteral("add");
    a.height = 36;
    // The press handler is empty for now because there is no panel yet to save; the constructor
    // sets it.
    parts.add = new ActionButton({}, a);
    parts.add->setObjectName(QStringLiteral("addNote"));
    return parts;
}

// Delegating lets a single Parts value feed both the base class and the members; calling
// buildParts() twice would give two unrelated sets of widgets.
AddTaskPanel::AddTaskPanel(QWidget *parent) : AddTaskPanel(buildParts(), parent) {}

AddTaskPanel::AddTaskPanel(const Parts &parts, QWidget *parent)
    : CustomDialog(QStringLiteral("افزودن یادداشت"), parts.content, optionsWith(parts.add), parent),
      m_title(parts.title), m_text(parts.text), m_deadlineButton(parts.deadline)
{
    setObjectName(QStringLiteral("addTaskPanel"));
    ActionButton *add = parts.add;
    // The registration time is taken once, at opening, however long the user types. The deadline
    // starts 86400 s later: a dialog opened at 10:30 proposes 10:30 the next day.
    m_registered = Clock::now();
    setDeadline(m_registered.addSecs(86400));
    // A refused title or a failed write leaves the dialog open with what was typed.
    add->setOnPress([this] {
        if (save())
            closeWith(QString(""));
    });
    connect(m_deadlineButton, &QPushButton::clicked, this, &AddTaskPanel::pickDeadline);
    // Enter in the title adds the note.
    connect(m_title->lineEdit(), &QLineEdit::returnPressed, add, [add] { add->animateClick(); });
}

void AddTaskPanel::setDeadline(const QDateTime &deadline)
{
    m_deadline = deadline;
    // The button shows just the day; the time of day lives on in m_deadline.
    m_deadlineButton->setText(utils::toPersianDigits(JalaliTools::formatDigits(deadline.date())));
}

bool AddTaskPanel::save()
{
    if (!m_title->validate())
        return false;
    // Built only after the title has passed, and outside the guard, which covers the storing
    // alone. The result of the guard is the result of save().
    const Note note = ToDoTools::makeNote(m_title->text(), m_text->text(), m_deadline, m_registered);
    return ErrorHandler::guardWrite(this, QStringLiteral("ذخیره یادداشت انجام نشد"),
                                    [&] { ToDoTools::saveNote(YurnBoxes::getNotes(), note); });
}

// With a deadline of the 5th at 14:30, picking the 9th gives the 9th at 14:30. The guarded pointer
// covers a panel that is closed and deleted before the picker answers.
void AddTaskPanel::pickDeadline()
{
    QPointer<AddTaskPanel> self(this);
    TimeTools::chooseDate(this, m_deadline, [self](const std::optional<QDateTime> &picked) {
        // A picked day keeps the deadline's time of day; a cancelled picker changes nothing.
        if (self && picked)
            self->setDeadline(QDateTime(picked->date(), self->m_deadline.time(), self->m_deadline.timeSpec()));
    });
}
