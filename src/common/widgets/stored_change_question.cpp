/*
 * Builds the content column first (lead line, changes, help, three buttons) and hands it to the
 * dialog base. The constructor is private, so a question is made only through ask(), which shows
 * it and returns before the person has answered. A button writes its answer into a shared value
 * and closes the dialog; the closedWith handler then passes that value to the caller.
 */
#include "common/widgets/stored_change_question.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

#include "common/widgets/action_button.h"

StoredChangeQuestion::StoredChangeQuestion(QWidget *content, QWidget *parent)
    : CustomDialog(title(), content, {}, parent)
{
}

StoredChangeQuestion *StoredChangeQuestion::ask(QWidget *parent, const QString &record, const QStringList &changes,
                                                bool deleted, std::function<void(Answer)> answered)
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
        // AlignAbsolute keeps the text at the right edge; without it Qt mirrors AlignRight to the
        // left in a right-to-left layout.
        l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        column->addWidget(l);
        return l;
    };
    label(record + (deleted ? QStringLiteral(" از وقتی آن را باز کردید، جای دیگری حذف شده است.")
                            : QStringLiteral(" از وقتی آن را باز کردید، جای دیگری تغییر کرده و ذخیره شده است:")),
          QStringLiteral("font-size:14px;color:#212121;"), QStringLiteral("storedChangeLead"));
    // The separator carries the bullet of each following line, so the first needs its own: "a" and
    // "b" give "• a" above "• b". For a deleted record `changes` is not shown.
    if (!deleted)
        label(QStringLiteral("• ") + changes.join(QStringLiteral("\n• ")),
              QStringLiteral("font-size:13px;color:#BF360C;background:#FFF3E0;border-radius:6px;padding:6px;"),
              QStringLiteral("storedChangeLines"));
    label(deleted ? QStringLiteral("«بستن بدون ذخیره»: تغییرات شما کنار می‌رود.\n"
                                   "«ذخیره دوباره»: آنچه می‌بینید دوباره ذخیره می‌شود.\n"
                                   "«ادامه ویرایش»: چیزی ذخیره نمی‌شود.")
                  : QStringLiteral("«نسخه ذخیره‌شده»: تغییرات ذخیره‌نشده شما کنار می‌رود و نسخه ذخیره‌شده نشان داده می‌شود.\n"
                                   "«ذخیره روی آن»: آنچه می‌بینید ذخیره می‌شود و تغییر بالا از میان می‌رود.\n"
                                   "«ادامه ویرایش»: چیزی ذخیره نمی‌شود."),
          QStringLiteral("font-size:12px;color:#616161;"), QStringLiteral("storedChangeHelp"));

    auto *dialog = new StoredChangeQuestion(content, parent);
    dialog->setObjectName(QStringLiteral("storedChangeQuestion"));
    // The dialog deletes itself on closing, so a caller that keeps the returned pointer should
    // hold it in a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared because the buttons and the close handler use it after ask() has returned. It starts
    // as stay, so a close that no button caused reports stay.
    auto chosen = std::make_shared<Answer>(Answer::stay);
    QPointer<StoredChangeQuestion> self(dialog);
    // Capturing by reference is fine here, as this helper runs only within ask(). The press
    // handler inside runs later and therefore holds copies.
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
    dialog->m_take = button(deleted ? QStringLiteral("بستن بدون ذخیره") : QStringLiteral("نسخه ذخیره‌شده"),
                            QColor(0x00, 0x79, 0x6B), Answer::takeStored, QStringLiteral("storedChangeTake"));
    dialog->m_saveOver = button(deleted ? QStringLiteral("ذخیره دوباره") : QStringLiteral("ذخیره روی آن"),
                                QColor(0xE6, 0x4A, 0x19), Answer::saveOver, QStringLiteral("storedChangeSaveOver"));
    dialog->m_stay = button(QStringLiteral("ادامه ویرایش"), QColor(0x42, 0x42, 0x42), Answer::stay,
                            QStringLiteral("storedChangeStay"));
    // Answered once the dialog is gone, so that what the answer opens or closes is not
    // covered by it.
    connect(dialog, &CustomDialog::closedWith, dialog, [chosen, answered = std::move(answered)](const QVariant &) mutable {
        // The callback is emptied before it is called, so a second closedWith finds nothing to
        // run; an empty callback from the caller is skipped too.
        if (auto once = std::exchange(answered, {}))
            once(*chosen);
    });
    dialog->showOver();
    // Enter on the first focus keeps everything as it is.
    dialog->m_stay->setFocus(Qt::OtherFocusReason);
    return dialog;
}
