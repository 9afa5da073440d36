#include "screens/backup_screen/widgets/newer_stored_question.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

#include "common/widgets/action_button.h"
#include "constants/utils.h"

NewerStoredQuestion::NewerStoredQuestion(QWidget *content, QWidget *parent) : CustomDialog(title(), content, {}, parent)
{
}

QString NewerStoredQuestion::lead(qint64 count, const QString &kinds)
{
    return QStringLiteral("%1 رکورد که بازگردانده می‌شود در برنامه نسخه‌ای تازه‌تر از نسخه این فایل پشتیبان دارد (%2). "
                          "اگر بازگردانده شود، تغییرات تازه‌تر آن از میان می‌رود.")
        .arg(utils::showCount(count), kinds);
}

NewerStoredQuestion *NewerStoredQuestion::ask(QWidget *parent, qint64 count, const QString &kinds,
                                              std::function<void(Answer)> answered)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto label = [content, column](const QString &text, const QString &style, const QString &name) {
        auto *l = new QLabel(text, content);
        l->setWordWrap(true);
        l->setStyleSheet(style);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        column->addWidget(l);
        return l;
    };
    label(lead(count, kinds), QStringLiteral("font-size:14px;color:#212121;"), QStringLiteral("newerStoredLead"));
    label(QStringLiteral("«نگه داشتن نسخه‌های تازه‌تر»: این رکوردها همان‌طور که در برنامه هستند می‌مانند و بقیه بازگردانده می‌شود.\n"
                         "«جایگزینی با نسخه فایل»: نسخه فایل پشتیبان روی آن‌ها نوشته می‌شود.\n"
                         "«انصراف»: چیزی بازگردانده نمی‌شود."),
          QStringLiteral("font-size:12px;color:#616161;"), QStringLiteral("newerStoredHelp"));

    auto *dialog = new NewerStoredQuestion(content, parent);
    dialog->setObjectName(QStringLiteral("newerStoredQuestion"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto chosen = std::make_shared<Answer>(Answer::cancel);
    QPointer<NewerStoredQuestion> self(dialog);
    auto button = [&](const QString &text, const QColor &colour, Answer answer, const QString &name) {
        ActionButton::Options o;
        o.label = text;
        o.bgColor = colour;
        o.height = 38;
        o.borderRadius = 8;
        auto *b = new ActionButton([self, chosen, answer] {
            *chosen = answer;
            if (self)
                self->closeWith(true);
        }, o, content);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(b);
        return b;
    };
    dialog->m_keep = button(QStringLiteral("نگه داشتن نسخه‌های تازه‌تر"), QColor(0x00, 0x79, 0x6B), Answer::keep,
                            QStringLiteral("newerStoredKeep"));
    dialog->m_replace = button(QStringLiteral("جایگزینی با نسخه فایل"), QColor(0xE6, 0x4A, 0x19), Answer::replace,
                               QStringLiteral("newerStoredReplace"));
    dialog->m_cancel = button(QStringLiteral("انصراف"), QColor(0x42, 0x42, 0x42), Answer::cancel,
                              QStringLiteral("newerStoredCancel"));
    // Answered once the dialog is gone, so that the restore's progress is not covered by it.
    connect(dialog, &CustomDialog::closedWith, dialog, [chosen, answered = std::move(answered)](const QVariant &) mutable {
        if (auto once = std::exchange(answered, {}))
            once(*chosen);
    });
    dialog->showOver();
    // Enter on the first focus keeps the newer records.
    dialog->m_keep->setFocus(Qt::OtherFocusReason);
    return dialog;
}
