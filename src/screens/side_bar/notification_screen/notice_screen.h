#pragma once

#include "screens/side_bar/notification_screen/notice_detail_panel.h"

#include <QPointer>
#include <QWidget>

class BoxWatcher;
class QLabel;
class QVBoxLayout;

// The maker's notices, newest stored last shown first; a tap opens the details and
// marks the notice read; "تازه‌سازی" downloads them again.
class NoticeScreen : public QWidget {
    Q_OBJECT
public:
    explicit NoticeScreen(QWidget *parent = nullptr);

    void refresh();
    bool isLoading() const { return m_loading > 0; }
    void openNotice(const QString &noticeId);
    NoticeDetailPanel *openPanel() const { return m_panel; }
    int tileCount() const;

signals:
    void refreshed();

private:
    void rebuild();

    QVBoxLayout *m_list = nullptr;
    QWidget *m_spinner = nullptr;
    BoxWatcher *m_watcher = nullptr;
    QPointer<NoticeDetailPanel> m_panel;
    int m_loading = 0;
};
