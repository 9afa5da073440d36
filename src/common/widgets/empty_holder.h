#pragma once

#include <QColor>
#include <QWidget>

// The options of EmptyHolder, with their usual values.
struct EmptyHolderOptions {
    QColor color = QColor(0x9E, 0x9E, 0x9E);
    int height = 300;
    int iconSize = 30;
    int fontSize = 10;
};

// The placeholder of an empty list or a missing picture: an icon over a text.
class EmptyHolder : public QWidget {
    Q_OBJECT
public:
    using Options = EmptyHolderOptions;
    EmptyHolder(const QString &text, const QString &icon, Options options = {}, QWidget *parent = nullptr);
    QString text() const { return m_text; }

private:
    QString m_text;
};
