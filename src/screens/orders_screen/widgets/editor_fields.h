#pragma once

// Small parts of the order editor and its dialogs: a label-and-amount row, a label with
// a tappable value, the bar of saved description snippets and the foldable description
// field that holds it.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// Label at the start, the amount with separators at the end (optionally the currency).
class TextDataField : public QWidget {
    Q_OBJECT
public:
    TextDataField(const QString &label, double amount, const QColor &colour, bool showCurrency = false,
                  QWidget *parent = nullptr);
    void setAmount(double amount);
    QString amountText() const;

private:
    QLabel *m_amount;
    bool m_showCurrency;
};

// A grey label and a blue value; clicking the value (or Enter on it) runs the action.
class TitleButton : public QWidget {
    Q_OBJECT
public:
    TitleButton(const QString &label, const QString &value, std::function<void()> onTap, int width = 0,
                QWidget *parent = nullptr);
    void setValue(const QString &value);
    // Shows the value without offering to change it (made with no onTap).
    void setReadOnly();
    QPushButton *valueButton() const { return m_value; }

private:
    QPushButton *m_value;
};

// The saved snippets of a group, in a row that scrolls sideways; a tap hands the value
// over, a long press or right click removes the snippet, "+" saves the current text.
class DescriptionBar : public QWidget {
    Q_OBJECT
public:
    DescriptionBar(std::function<QString()> currentText, const QString &groupId, bool isPrivate,
                   std::function<void(const QString &)> onSelect, QWidget *parent = nullptr);
    void setGroupId(const QString &groupId);
    // The snippet values shown, in their order.
    QStringList shownValues() const;
    // Saves the current text as a snippet of the bar's group; false when it is empty
    // or a snippet of that value exists.
    bool saveCurrent();

private:
    void rebuild();

    std::function<QString()> m_current;
    QString m_group;
    bool m_private;
    std::function<void(const QString &)> m_onSelect;
    QHBoxLayout *m_row;
    QStringList m_shown;
};

// "توضیحات" with a plus/minus toggle; while open, the snippet bar and a text box of at
// most maxLength characters.
class DescriptionField : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxLength = 300;
    struct Options {
        QString label = QStringLiteral("توضیحات");
        QString groupId = QStringLiteral("public");
        bool isOpen = false;
        bool showButton = true;
        bool isPrivate = false;
        int lines = 3;
    };
    DescriptionField(const QString &text, Options options, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    QPlainTextEdit *editor() const { return m_edit; }

signals:
    void textChanged(const QString &text);
    void toggled(bool open);

private:
    Options m_options;
    bool m_open;
    QToolButton *m_toggle = nullptr;
    QWidget *m_body;
    QPlainTextEdit *m_edit;
};
