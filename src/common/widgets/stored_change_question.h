#pragma once

// The question an editor asks when its record was changed in the store since it was
// opened (a waiter's edit came in over the network, or the record was deleted) and the
// person saves: what the other change was, and three ways on.
//   "نسخه ذخیره‌شده": the editor takes the stored record; the unsaved edits go.
//   "ذخیره روی آن": the editor's record is stored over it; the other change goes.
//   "ادامه ویرایش" (also the close mark, Escape, a tap outside): nothing is stored.
// It opens without a modal loop and deletes itself once answered.

#include <QStringList>

#include <functional>

#include "common/widgets/custom_dialog.h"

class ActionButton;

class StoredChangeQuestion : public CustomDialog {
    Q_OBJECT
public:
    enum class Answer { stay, takeStored, saveOver };

    // `record` names the record ("این سفارش", "این فاکتور"); `changes` are the lines of
    // the other change; `deleted` when the stored record is gone. `answered` runs once,
    // after the dialog closed.
    static StoredChangeQuestion *ask(QWidget *parent, const QString &record, const QStringList &changes, bool deleted,
                                     std::function<void(Answer)> answered);

    ActionButton *stayButton() const { return m_stay; }
    ActionButton *takeButton() const { return m_take; }
    ActionButton *saveOverButton() const { return m_saveOver; }

    static QString title() { return QStringLiteral("تغییر در جای دیگر"); }

private:
    StoredChangeQuestion(QWidget *content, QWidget *parent);

    ActionButton *m_stay = nullptr;
    ActionButton *m_take = nullptr;
    ActionButton *m_saveOver = nullptr;
};
