#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QToolButton;

// One chip per tag that any stored item or raw ware carries (items first), under the
// title "فیلتر بر اساس تگ\u200cها:"; nothing at all when no record carries a tag. A tap reports
// the chosen tags with that tag added at the end, or removed; the screen keeps the list.
class TagsFilterBar : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("فیلتر بر اساس تگ\u200cها:");

    TagsFilterBar(std::function<void(const QStringList &)> onTagsChanged, const QStringList &selectedTags,
                  QWidget *parent = nullptr);
    // Shows a new choice (the chips are walked again from the boxes).
    void setSelectedTags(const QStringList &selectedTags);
    QList<QToolButton *> chips() const { return chips_; }

private:
    void rebuild();
    std::function<void(const QStringList &)> onTagsChanged_;
    QStringList selected_;
    QWidget *flowHolder_ = nullptr;
    QList<QToolButton *> chips_;
};
