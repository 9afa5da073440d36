#pragma once

#include "common/widgets/notification_dialog.h"
#include "models/notice.h"

// The details of one notice: its date in words, the title, the whole content and,
// when it has a link, a button that opens it in the browser.
class NoticeDetailPanel : public NotificationDialog {
    Q_OBJECT
public:
    explicit NoticeDetailPanel(const Notice &notice, QWidget *parent = nullptr);

    static QString dateLabel(const Notice &notice);
    static bool hasLink(const Notice &notice);
    // The picture's web address, or empty for none.
    static QString pictureAddress(const Notice &notice);
};
