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

// The question a restore asks, after the one above, when the stock it leaves depends on
// whether the backup holds every order and bill of the store and the backup does not tell
// (it carries no mark and is no exit backup): the store holds orders or bills the backup
// does not, and the backup's copies of the wares they move are to be put back.
//   "بله، همه را دارد": those orders and bills were made after the backup; the wares put
//     back take their moves.
//   "نه، بخشی از آن‌ها را دارد": they were left out of it (a filter of the backup), and the
//     wares' stock in it holds their moves already.
//   "انصراف" (also the close mark, Escape, a tap outside): nothing is restored.
class WholeBackupQuestion : public CustomDialog {
    Q_OBJECT
public:
    enum class Answer { cancel, whole, part };

    static WholeBackupQuestion *ask(QWidget *parent, std::function<void(Answer)> answered);

    static QString title() { return QStringLiteral("سفارش‌ها و فاکتورهای فایل پشتیبان"); }
    static QString question() { return QStringLiteral("آیا این فایل پشتیبان همه سفارش‌ها و فاکتورهای برنامه را دارد؟"); }

private:
    WholeBackupQuestion(QWidget *content, QWidget *parent);
};
