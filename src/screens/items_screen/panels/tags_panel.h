#pragma once

#include <QStringList>
#include <QWidget>

class CustomDialog;
class QLineEdit;
class FlowLayout;

// The body of the tags dialog: the tags being edited as chips with a remove mark, a
// field for a new tag and the tags of stored menu items not yet chosen. It edits its
// own copy; the dialog hands the copy back only on "ذخیره".
class TagsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TagsPanel(const QStringList &tags, QWidget *parent = nullptr);

    const QStringList &tags() const { return m_tags; }
    QLineEdit *field() const { return m_field; }
    // Adds the field's text (trimmed) and empties the field.
    void addTyped();
    void addTag(const QString &tag);
    void removeTag(const QString &tag);
    // The suggestions shown now.
    QStringList suggestions() const;

    // Opens the dialog over `parent`; `done` gets the list on "ذخیره" only.
    static CustomDialog *open(const QStringList &tags, QWidget *parent, std::function<void(const QStringList &)> done);

private:
    void rebuild();
    QStringList m_tags;
    QLineEdit *m_field;
    QWidget *m_chips;
    FlowLayout *m_chipFlow;
    QWidget *m_suggestBox;
    FlowLayout *m_suggestFlow;
};
