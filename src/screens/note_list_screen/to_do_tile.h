#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;

// One reminder row: a bordered card with a check box (when shown), the title, up to two
// lines of subtitle and an icon at the end. A done row is grey and flat and its tap
// does nothing, while its check box still works.
class ToDoTile : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString subtitle;
        bool done = false;
        std::function<void(bool)> onChanged;
        std::function<void()> onTap;
        std::optional<QColor> color;
        bool showCheckBox = true;
        QString icon;
    };
    explicit ToDoTile(Options options, QWidget *parent = nullptr);

    QCheckBox *checkBox() const { return m_check; }
    const Options &options() const { return m_options; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Options m_options;
    QCheckBox *m_check = nullptr;
};
