#pragma once

// The question a restore asks before it writes anything when stored records it would
// replace were changed after the backup's copies of them: how many, of which kinds, and
// three ways on.
//   "نگه داشتن نسخه‌های تازه‌تر": those records stay as stored; the rest is restored.
//   "جایگزینی با نسخه فایل": the backup's copies are put over them.
//   "انصراف" (also the close mark, Escape, a tap outside): nothing is restored.
// It opens without a modal loop and deletes itself once answered.

#include <QString>

#include <functional>

#include "common/widgets/custom_dialog.h"

class ActionButton;

class NewerStoredQuestion : public CustomDialog {
    Q_OBJECT
public:
    enum class Answer { cancel, keep, replace };

    // `count` records are newer as stored; `kinds` names them by kind ("سفارشات: ۲،
    // کالاها: ۱"). `answered` runs once, after the dialog closed.
    static NewerStoredQuestion *ask(QWidget *parent, qint64 count, const QString &kinds,
                                    std::function<void(Answer)> answered);

    ActionButton *keepButton() const { return m_keep; }
    ActionButton *replaceButton() const { return m_replace; }
    ActionButton *cancelButton() const { return m_cancel; }

    static QString title() { return QStringLiteral("نسخه‌های تازه‌تر در برنامه"); }
    // The question's first line.
    static QString lead(qint64 count, const QString &kinds);

private:
    NewerStoredQuestion(QWidget *content, QWidget *parent);

    ActionButton *m_keep = nullptr;
    ActionButton *m_replace = nullptr;
    ActionButton *m_cancel = nullptr;
};
