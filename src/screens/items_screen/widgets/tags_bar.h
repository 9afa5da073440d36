#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class ActionButton;
class FlowLayout;

// The tags of the record being edited, after a button that opens the tags dialog
// ("افزودن تگ" while there are none, "مدیریت تگ‌ها" after). A list saved in the dialog
// is handed to `onChanged`; the bar then shows what the owner gives it.
class TagsBar : public QWidget {
    Q_OBJECT
public:
    TagsBar(const QStringList &tags, std::function<void(const QStringList &)> onChanged, QWidget *parent = nullptr);
    void setTags(const QStringList &tags);
    const QStringList &tags() const { return m_tags; }
    ActionButton *button() const { return m_button; }
    void openPanel();

private:
    void rebuild();
    QStringList m_tags;
    std::function<void(const QStringList &)> m_onChanged;
    ActionButton *m_button;
    FlowLayout *m_flow;
};
