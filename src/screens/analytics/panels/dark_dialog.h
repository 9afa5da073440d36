#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame of the report's dialogs: a dark rounded box at most `maxWidth` wide and
// `heightShare` of the window high (never wider than the window less a margin), a header
// with an icon, a title, a subtitle and a close mark, a body, and a full-width orange
// button at the bottom. Escape and the button close it.
// The dark scroll bars of the report's pages and dialogs.
QString darkScrollBarStyle();

// A medal for the first three ranks when the fonts can draw it, otherwise the rank in
// Persian digits; "#" and the rank after the third.
QString rankBadgeText(int rank);

class DarkDialog : public QDialog {
    Q_OBJECT
public:
    DarkDialog(const QString &icon, const QString &title, const QString &subtitle, const QString &buttonText,
               int maxWidth, double heightShare, QWidget *parent);

    QVBoxLayout *body() const { return m_body; }
    QPushButton *closeButton() const { return m_button; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitToWindow();
    QLabel *m_title;
    QVBoxLayout *m_body;
    QPushButton *m_button;
    int m_maxWidth;
    double m_heightShare;
};
