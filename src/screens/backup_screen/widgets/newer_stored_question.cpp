/*
 * Builds two restore questions as dialogs that return at once and report the answer through a
 * callback. A short-lived helper lays out the text, ties the callback to the dialog's closing and
 * adds the buttons; the chosen answer lives in shared storage that outlasts the helper. The order
 * matters: lines, dialog, open, buttons, then showing it.
 */
#include "screens/backup_screen/widgets/newer_stored_question.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

#include "common/widgets/action_button.h"
#include "constants/utils.h"

namespace {

// A question's content: its lines, then one button for each answer. `answered` runs once,
// with the answer clicked (`cancel` for Escape, the close mark, a tap outside), after the
// dialog closed.
template <class Dialog>
class Questions {
public:
    using Answer = typename Dialog::Answer;

    Questions() : m_content(new QWidget), m_column(new QVBoxLayout(m_content))
    {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(8);
    }
    QWidget *content() const { return m_content; }

    void line(const QString &text, bool lead, const QString &name)
    {
        auto *l = new QLabel(text, m_content);
        l->setWordWrap(true);
        l->setStyleSheet(lead ? QStringLiteral("font-size:14px;color:#212121;") : QStringLiteral("font-size:12px;color:#616161;"));
        l->setObjectName(name);
        // AlignAbsolute keeps the text on the right; without it Qt would swap left and right in a
        // right-to-left layout.
        l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        m_column->addWidget(l);
    }

    // Once the dialog is made, before its buttons.
    void open(Dialog *dialog, const QString &name, std::function<void(Answer)> answered)
    {
        // Must be set before the first call of button, which copies this pointer into its click
        // handler: a button made earlier would store its answer but close nothing.
        m_dialog = dialog;
        dialog->setObjectName(name);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Answered once the dialog is gone, so that the restore's progress is not covered by it.
        QObject::connect(dialog, &CustomDialog::closedWith, dialog,
                         [chosen = m_chosen, answered = std::move(answered)](const QVariant &) mutable {
                             // The exchange empties the callback before running it, so a second
                             // closing signal finds nothing to call. An empty callback from the
                             // caller is skipped the same way.
                             if (auto once = std::exchange(answered, {}))
                                 once(*chosen);
                         });
    }

    ActionButton *button(const QString &text, const QColor &colour, Answer answer, const QString &name)
    {
        ActionButton::Options o;
        o.label = text;
        o.bgColor = colour;
        o.height = 38;
        o.borderRadius = 8;
        // The captures are copies, because the helper is a local of ask and is gone by the time of
        // a click. The answer is stored before closing, since the closing handler reads it: a
        // click on keep stores keep, then closeWith leads to answered(keep).
        auto *b = new ActionButton([self = m_dialog, chosen = m_chosen, answer] {
            *chosen = answer;
            // The guarded pointer turns null if the dialog has been destroyed, and the click then
            // closes nothing.
            if (self)
                self->closeWith(true);
        }, o, m_content);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::StrongFocus);
        m_column->addWidget(b);
        return b;
    }

private:
    QWidget *m_content;
    QVBoxLayout *m_column;
    QPointer<Dialog> m_dialog;
    // Starts as cancel, so a dialog closed without a click on one of these buttons reports cancel.
    std::shared_ptr<Answer> m_chosen = std::make_shared<Answer>(Answer::cancel);
};

const QColor kFirst(0x00, 0x79, 0x6B);
const QColor kSecond(0xE6, 0x4A, 0x19);
const QColor kCancel(0x42, 0x42, 0x42);

} // namespace

NewerStoredQuestion::NewerStoredQuestion(QWidget *content, QWidget *parent) : CustomDialog(title(), content, {}, parent)
{
}

QString NewerStoredQuestion::lead(qint64 count, const QString &kinds)
{
    // Both values go into a single arg call, so a percent sign followed by a digit inside the
    // kinds is not taken for another placeholder.
    return QStringLiteral("%1 رکورد که بازگردانده می‌شود در برنامه نسخه‌ای تازه‌تر از نسخه این فایل پشتیبان دارد (%2). "
                          "اگر بازگردانده شود، تغییرات تازه‌تر آن از میان می‌رود.")
        .arg(utils::showCount(count), kinds);
}

NewerStoredQuestion *NewerStoredQuestion::ask(QWidget *parent, qint64 count, const QString &kinds,
                                              std::function<void(Answer)> answered)
{
    Questions<NewerStoredQuestion> q;
    q.line(lead(count, kinds), true, QStringLiteral("newerStoredLead"));
    q.line(QStringLiteral("«نگه داشتن نسخه‌های تازه‌تر»: این رکوردها همان‌طور که در برنامه هستند می‌مانند و بقیه بازگردانده می‌شود.\n"
                          "«جایگزینی با نسخه فایل»: نسخه فایل پشتیبان روی آن‌ها نوشته می‌شود.\n"
                          "«انصراف»: چیزی بازگردانده نمی‌شود."),
           false, QStringLiteral("newerStoredHelp"));
    auto *dialog = new NewerStoredQuestion(q.content(), parent);
    q.open(dialog, QStringLiteral("newerStoredQuestion"), std::move(answered));
    // The button members are filled here and not in the constructor, because a button needs the
    // dialog it closes. They go into the content widget the dialog was already given, through the
    // column that widget owns.
    dialog->m_keep = q.button(QStringLiteral("نگه داشتن نسخه‌های تازه‌تر"), kFirst, Answer::keep,
                              QStringLiteral("newerStoredKeep"));
    dialog->m_replace = q.button(QStringLiteral("جایگزینی با نسخه فایل"), kSecond, Answer::replace,
                                 QStringLiteral("newerStoredReplace"));
    dialog->m_cancel = q.button(QStringLiteral("انصراف"), kCancel, Answer::cancel, QStringLiteral("newerStoredCancel"));
    dialog->showOver();
    // Enter on the first focus keeps the newer records.
    dialog->m_keep->setFocus(Qt::OtherFocusReason);
    // The dialog deletes itself on closing, so the returned pointer is valid only until then; a
    // caller that keeps it longer needs a QPointer.
    return dialog;
}

WholeBackupQuestion::WholeBackupQuestion(QWidget *content, QWidget *parent) : CustomDialog(title(), content, {}, parent)
{
}

WholeBackupQuestion *WholeBackupQuestion::ask(QWidget *parent, std::function<void(Answer)> answered)
{
    Questions<WholeBackupQuestion> q;
    q.line(question(), true, QStringLiteral("wholeBackupLead"));
    q.line(QStringLiteral("برنامه سفارش‌ها یا فاکتورهایی دارد که در این فایل نیست و موجودی کالاهایی را که بازگردانده می‌شود "
                          "تغییر داده‌اند.\n"
                          "«بله»: آن‌ها پس از این پشتیبان ثبت شده‌اند و از موجودی بازگردانده‌شده کم یا به آن افزوده می‌شوند.\n"
                          "«نه»: این پشتیبان با فیلتر گرفته شده و موجودی آن، اثر آن‌ها را از پیش دارد.\n"
                          "«انصراف»: چیزی بازگردانده نمی‌شود."),
           false, QStringLiteral("wholeBackupHelp"));
    auto *dialog = new WholeBackupQuestion(q.content(), parent);
    q.open(dialog, QStringLiteral("wholeBackupQuestion"), std::move(answered));
    // Kept in a local for the focus below; unlike the other question, this class has no button
    // members.
    ActionButton *whole = q.button(QStringLiteral("بله، همه را دارد"), kFirst, Answer::whole, QStringLiteral("wholeBackupYes"));
    q.button(QStringLiteral("نه، بخشی از آن‌ها را دارد"), kSecond, Answer::part, QStringLiteral("wholeBackupNo"));
    q.button(QStringLiteral("انصراف"), kCancel, Answer::cancel, QStringLiteral("wholeBackupCancel"));
    dialog->showOver();
    // The focus starts on the answer that the backup holds everything, so the keyboard acts on
    // that one first.
    whole->setFocus(Qt::OtherFocusReason);
    return dialog;
}
