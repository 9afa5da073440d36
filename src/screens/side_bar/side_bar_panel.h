#pragma once

#include <QWidget>

class BarButton;
class QLabel;

// The round shop picture at the foot of the side bar's header: the shop's logo file,
// or the brand picture on the brand colour.
class AvatarHolder : public QWidget {
    Q_OBJECT
public:
    explicit AvatarHolder(QWidget *parent = nullptr);
    void refresh();
    bool showsLogo() const { return !m_logo.isNull(); }
    QSize sizeHint() const override { return QSize(104, 104); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_logo;
};

// The drawer of the main edition's home screen: the shop's name and picture, a notice
// indicator, the entries to the shop-wide screens and the maker's contact links.
class SideBarPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int barWidth = 250;

    explicit SideBarPanel(QWidget *parent = nullptr);

    // Reads the shop's name and logo and the notice flag again.
    void refresh();
    bool hasNoticeDot() const { return m_noticeDot; }
    BarButton *entry(int index) const { return m_entries.value(index); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openGuarded(const QString &route);
    void openNotices();

    QLabel *m_shopName = nullptr;
    AvatarHolder *m_avatar = nullptr;
    QWidget *m_bellDot = nullptr;
    QList<BarButton *> m_entries;
    bool m_noticeDot = false;
};
