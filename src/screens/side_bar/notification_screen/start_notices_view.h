#pragma once

#include <QList>
#include <QStringList>

class NoticeDetailPanel;
class QWidget;

// What the start told (StartUp::told()), each message in a panel over the window that
// stays until the person closes it. A message kept as a notice (StartNotices) is shown as
// that notice, and closing its panel marks it read; it stays in the notices list.
namespace StartNoticesView {

// Opens the panels, the first message on top. The panels opened.
QList<NoticeDetailPanel *> show(QWidget *window, const QStringList &told);

// From now on, a change cut while the program runs (StartNotices::tell) is shown in a
// panel over `window` until the person closes it, as a start shows what it tells.
void tellWhileRunning(QWidget *window);

} // namespace StartNoticesView
