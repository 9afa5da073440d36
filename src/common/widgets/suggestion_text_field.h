#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class FirstTapSelect;

// One row of a suggestion box: a small caption at the start and the name at the end.
struct SuggestionRow {
    QString caption;
    QString name;
};

// The options of SuggestionTextField, with their usual values.
struct SuggestionTextFieldOptions {
    QString label;
    int maxLength = 35;
    double borderRadius = 10;
    std::optional<int> width;
    std::optional<int> height;
    QWidget *suffixIcon = nullptr;
    int captionSize = 9;
};

// A type-ahead name field: while the user types, a box under the field lists the rows
// the query gives; picking a row closes the box and reports its position. The typed
// text is left to the caller.
class SuggestionTextField : public QWidget {
    Q_OBJECT
public:
    using Options = SuggestionTextFieldOptions;
    using Query = std::function<QList<SuggestionRow>(const QString &)>;

    SuggestionTextField(Query query, Options options, QWidget *parent = nullptr);
    ~SuggestionTextField() override;

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);

    // Shows the box for the current text; hides it.
    void showSuggestions();
    void hideSuggestions();
    bool suggestionsVisible() const;
    int suggestionCount() const;
    // Picks a row of the box, as a click on it does.
    void pick(int row);

signals:
    void picked(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeBox();
    Query m_query;
    Options m_options;
    QLineEdit *m_edit;
    QPointer<QListWidget> m_box;
};
