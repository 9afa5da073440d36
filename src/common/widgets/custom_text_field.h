#pragma once

#include "common/widgets/field_validator.h"
#include "constants/enums.h"
#include "constants/typed_number.h"

#include <QIcon>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class FirstTapSelect;
class NumberField;

// The options of CustomTextField, with their usual values.
struct CustomTextFieldOptions {
    QString label;
    int maxLine = 1;
    int maxLength = 35;
    std::optional<int> width;
    double borderRadius = 10;
    QString hint;
    QWidget *suffixIcon = nullptr;
    QString suffixTooltip;
    QString prefixIcon;
    QWidget *prefix = nullptr;
    TextFormatter textFormat = TextFormatter::normal;
    std::function<void(const QString &)> onChanged;
    bool validate = false;
    FieldValidator::ExtraCheck extraValidate;
    bool enable = true;
    bool obscure = false;
    QMargins margin;
    std::optional<int> decimals;
    // A field of numbers (a NumberField) under these rules; a price field is one too,
    // of positive amounts with `decimals` fraction digits.
    std::optional<NumberRules> numberRules;
    BorderType border = BorderType::outline;
    // Where the text sits; right by default, as Persian text reads.
    Qt::Alignment textAlign = Qt::AlignRight | Qt::AlignAbsolute;
};

// The kit's labelled text field: optional requirement, numeric or price input, an icon
// or a view at either end, a password mode. The text lives in the field; the caller
// reads it back and reacts to textChanged / onChanged.
class CustomTextField : public QWidget {
    Q_OBJECT
public:
    using Options = CustomTextFieldOptions;

    explicit CustomTextField(Options options, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // The one-line editor; for a field of several lines, textEdit() holds the text.
    QLineEdit *lineEdit() const { return m_edit; }
    QPlainTextEdit *textEdit() const { return m_multi; }
    // The number field of a price or number field; none for a text field.
    NumberField *numberField() const { return m_number; }
    QString labelText() const;
    void setLabel(const QString &label);
    void setDecimals(int decimals);
    const Options &options() const { return m_options; }

    // The required check; shows the message under the field until its cause goes (it is
    // checked again as the text changes). True when valid.
    bool validate();
    QString errorText() const;
    // Validates every kit field under `root`; true when all are valid.
    static bool validateAll(QWidget *root);

    // Re-arms the first-tap selection, as a rebuild of the field does.
    void rebuild();

signals:
    void textChanged(const QString &text);

private:
    void applyStyle(bool error);
    // Checks again while the check's message shows.
    void recheck();
    Options m_options;
    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    QLabel *m_error = nullptr;
    NumberField *m_number = nullptr;
    FirstTapSelect *m_firstTap = nullptr;
    bool m_checkShown = false;
};
