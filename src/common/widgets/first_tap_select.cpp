/*
 * Selects the whole text of a line edit on a mouse release while armed, then disarms.
 */
#include "common/widgets/first_tap_select.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

FirstTapSelect::FirstTapSelect(QLineEdit *edit) : QObject(edit), m_edit(edit) { edit->installEventFilter(this); }

bool FirstTapSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::MouseButtonRelease && m_armed) {
        m_armed = false;
        // Deferred until the edit has handled this release itself, which could otherwise disturb
        // the selection.
        QTimer::singleShot(0, m_edit, [edit = m_edit] { edit->selectAll(); });
    }
    return QObject::eventFilter(watched, event);
}
