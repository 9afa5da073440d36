/*
 * Turns reminders into row widgets and builds the details dialog of a note. The rows write to the
 * notes box themselves, through the error guard, and then call `onChanged` so that the owner can
 * refresh. `context` is the widget that errors are reported on and whose window the details dialog
 * belongs to. The rows are returned without a parent, so the caller has to place them.
 */
#include "screens/note_list_screen/note_views.h"

#include <QVBoxLayout>

#include "common/time/jalali_tools.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/info_panel_row.h"
#include "constants/error_handler.h"
#include "screens/note_list_screen/to_do_tile.h"
#include "services/yurn_boxes.h"

namespace {
// Converts to local time before taking the date, as the day may differ: 21:30 UTC is already 01:00
// of the next day at +03:30.
QString words(const DateTime &d) { return JalaliTools::formatWords(DateTimes::toQDateTime(d).toLocalTime().date()); }
} // namespace

namespace ToDoTools {

QList<QWidget *> generateNoteList(const QList<Reminder> &list, QWidget *context, std::function<void()> onChanged)
{
    QList<QWidget *> views;
    for (const Reminder &r : list) {
        // A reminder carrying a note is shown as a note, whatever else it holds; the ware is
        // looked at only without one.
        if (r.note) {
            // The handlers below run long after the loop, so they capture this copy and not the
            // list's entry. It holds the note as it was when the row was built.
            const Note note(*r.note);
            ToDoTile::Options o;
            o.title = note.title;
            o.subtitle = note.subTitle;
            o.done = note.isDone;
            o.icon = QStringLiteral("calendar");
            o.onChanged = [note, context, onChanged](bool done) {
                // A failed write is reported; the rebuild then shows the stored state.
                ErrorHandler::guardWrite(context, QStringLiteral("ذخیره یادداشت انجام نشد"),
                                         [&] { setDone(YurnBoxes::getNotes(), note, done); });
                if (onChanged)
                    onChanged();
            };
            // The dialog is made anew on each tap. Its finished signal comes after a deletion as
            // well as after a plain close, so `onChanged` runs in both cases.
            o.onTap = [note, context, onChanged] {
                CustomDialog *panel = noteInfoPanel(context, note);
                QObject::connect(panel, &QDialog::finished, panel, [onChanged] {
                    if (onChanged)
                        onChanged();
                });
                panel->showOver();
            };
            views << new ToDoTile(o);
        } else if (r.ware) {
            ToDoTile::Options o;
            o.title = wareTitle(*r.ware);
            o.subtitle = wareSubtitle(*r.ware);
            // A checked ware takes the grey look of a done row. With no check box and no handlers
            // set, the row cannot change it.
            o.done = r.ware->isChecked;
            o.showCheckBox = false;
            o.icon = QStringLiteral("barcode");
            o.color = QColor(0xF4, 0x43, 0x36);
            views << new ToDoTile(o);
        } else {
            // An empty widget keeps the result at one view per reminder, with matching indexes.
            views << new QWidget;
        }
    }
    return views;
}

} // namespace ToDoTools

CustomDialog *noteInfoPanel(QWidget *context, const Note &note)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(new InfoPanelRow(QStringLiteral("عنوان"), note.title));
    column->addWidget(new InfoPanelRow(QStringLiteral("زیرنویس"), note.subTitle));
    column->addWidget(new InfoPanelRow(QStringLiteral("تاریخ یادآوری"), words(note.deadline)));
    column->addWidget(new InfoPanelRow(QStringLiteral("تاریخ ثبت"), words(note.registrationDate)));

    ActionButtonOptions o;
    o.label = QStringLiteral("حذف");
    o.icon = QStringLiteral("delete");
    o.bgColor = QColor(0xF4, 0x43, 0x36);
    o.height = 36;
    // Made without a handler, because the dialog that the handler closes takes this button in its
    // constructor.
    auto *remove = new ActionButton({}, o);
    remove->setObjectName(QStringLiteral("deleteNote"));
    CustomDialogOptions options;
    options.actions = {remove};
    auto *dialog = new CustomDialog(QStringLiteral("یادداشت"), content, options, context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("noteInfoPanel"));
    // The dialog frees itself once closed, so callers must not use the returned pointer after
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Captures the note by value, since the reference parameter may be gone by the time of the
    // click. A failed deletion returns early and leaves the dialog open.
    remove->setOnPress([dialog, note] {
        if (!ErrorHandler::guardWrite(dialog, QStringLiteral("حذف یادداشت انجام نشد"),
                                      [&] { ToDoTools::deleteNote(YurnBoxes::getNotes(), note); }))
            return;
        dialog->closeWith(QString(""));
    });
    return dialog;
}
