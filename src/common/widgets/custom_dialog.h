#pragma once

#include <QDialog>
#include <QPixmap>
#include <QVariant>

#include <optional>

class QLabel;
class QScrollArea;
class QFrame;

// The options of CustomDialog, with their usual values.
struct CustomDialogOptions {
    QList<QWidget *> actions;
    QWidget *leading = nullptr;
    std::optional<int> height;
    double borderRadius = 12;
};

// The dialog frame of the kit: a centred box over the blurred window, 550 wide or the
// window's width less a margin when that is narrower (its content scrolls), with a
// close mark, a title strip on the brand gradient, scrolling content and an optional
// row of actions. A tap outside the box or on the close mark closes it with no result;
// closeWith() closes it with a value. Open it with open() and listen to closedWith.
class CustomDialog : public QDialog {
    Q_OBJECT
public:
    using Options = CustomDialogOptions;
    CustomDialog(const QString &title, QWidget *content, Options options = {}, QWidget *parent = nullptr);

    void closeWith(const QVariant &value);
    // The value the dialog closed with; invalid when it closed with none.
    QVariant resultValue() const { return m_result; }
    QFrame *box() const { return m_box; }
    QWidget *closeMark() const { return m_close; }
    QString title() const;
    void setTitle(const QString &title);

    // Covers the parent window (when there is one) and opens without a modal loop.
    void showOver();

signals:
    void closedWith(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int r) override;

private:
    QFrame *m_box;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_holder = nullptr;
    QWidget *m_close;
    QLabel *m_title;
    QPixmap m_backdrop;
    QVariant m_result;
    std::optional<int> m_boxHeight;
    static constexpr int kBoxWidth = 550;
};
