#pragma once

#include <QWidget>

#include <functional>

class CustomTextField;
class QLineEdit;

// The price row of the item and raw-ware editors: an optional leading view (the price
// level's radio button) and a price field whose fraction digits and currency symbol
// follow the shop's currency, refreshed whenever the shop settings change.
class PriceTextField : public QWidget {
    Q_OBJECT
public:
    PriceTextField(const QString &label, QWidget *leading = nullptr, const QString &icon = {},
                   std::function<void(const QString &)> onChanged = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    CustomTextField *field() const { return m_field; }
    QLineEdit *lineEdit() const;
    int decimals() const;

public slots:
    // Reads the current currency again (fraction digits and label).
    void refresh();

private:
    QString m_label;
    CustomTextField *m_field;
};
