#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

// A notice in a card over the blurred, slightly darkened window: a close button above
// the card; in the card a 16:9 picture area (the picture loaded from the web address,
// when one is given), the content and an optional row of actions; the caption over the
// card's top corner. The close button or a click anywhere but on the card's own
// buttons closes it.
class NotificationDialog : public QDialog {
    Q_OBJECT
public:
    NotificationDialog(const QString &caption, QWidget *content, const QString &imageUrl = {},
                       const QList<QWidget *> &actions = {}, QWidget *parent = nullptr);

    QLabel *pictureArea() const { return m_picture; }
    QWidget *closeButton() const { return m_close; }
    QString imageUrl() const { return m_url; }
    // Covers the parent window and opens without a modal loop.
    void showOver();
    // Shows a picture in the area, fitted to its height.
    void setPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void load();
    QString m_url;
    QLabel *m_picture;
    QWidget *m_close;
    QPixmap m_backdrop;
    QNetworkAccessManager *m_net = nullptr;
};
