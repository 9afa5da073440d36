/*
 * Builds the details dialog of a notice. The helpers turn the notice into a date label, a body, a
 * picture address and a list of buttons, and the constructor only passes these on to
 * NotificationDialog.
 */
#include "screens/side_bar/notification_screen/notice_detail_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "constants/utils.h"
#include "common/time/jalali_tools.h"
#include "common/widgets/custom_button.h"
#include "constants/utils_ui.h"

namespace {

QWidget *content(const Notice &notice)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    auto *title = new QLabel(notice.title);
    title->setObjectName(QStringLiteral("noticeTitle"));
    // Texts from outside are shown as they are, never as markup.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont tf = title->font();
    tf.setBold(true);
    // Scales from the inherited size, so a 10 pt font gives a 12 pt title.
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    title->setFont(tf);
    column->addWidget(title);
    auto *text = new QLabel(notice.content.value_or(QString()));
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("noticeContent"));
    text->setWordWrap(true);
    // Lets the reader select the content with the mouse and copy it.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    return box;
}

QList<QWidget *> linkActions(const Notice &notice)
{
    QList<QWidget *> o;
    // hasLink also proves that the optional holds a value, which the dereference below relies on.
    if (NoticeDetailPanel::hasLink(notice)) {
        CustomButtonOptions b;
        b.icon = QStringLiteral("share");
        b.width = 220;
        // The button can be pressed long after this function returned, so its callback holds its
        // own copy of the link.
        const QString link = *notice.link;
        auto *button = new CustomButton(notice.linkTitle.value_or(QString()),
                                        [link] { utils::urlLauncher(nullptr, link); }, b);
        button->setObjectName(QStringLiteral("noticeLink"));
        o = {button};
    }
    return o;
}

} // namespace

// The arguments are worked out before the base class exists, so the helpers are static or free
// functions and must not use members of the dialog.
NoticeDetailPanel::NoticeDetailPanel(const Notice &notice, QWidget *parent)
    : NotificationDialog(dateLabel(notice), content(notice), pictureAddress(notice), linkActions(notice), parent)
{
    setObjectName(QStringLiteral("noticeDetailPanel"));
}

QString NoticeDetailPanel::dateLabel(const Notice &notice)
{
    // A notice without a date gives an empty label, not today's date.
    if (!notice.noticeDate)
        return QString();
    // Converted to local time before the date is taken, since an instant late in the UTC evening
    // can fall on the next local day.
    return JalaliTools::formatWords(DateTimes::toQDateTime(*notice.noticeDate).toLocalTime().date());
}

QString NoticeDetailPanel::pictureAddress(const Notice &notice)
{
    return notice.image && !notice.image->isEmpty() ? *notice.image : QString();
}

// The order of the tests matters: the link is dereferenced only once it is known to exist.
// StrictMode makes QUrl refuse a malformed address instead of mending it.
bool NoticeDetailPanel::hasLink(const Notice &notice)
{
    // A link from outside is offered only over HTTPS, as the maker's service itself.
    return notice.link && !notice.link->isEmpty() && utils::isSafeWebAddress(QUrl(*notice.link, QUrl::StrictMode));
}
