#pragma once

#include <QWidget>

class QLabel;

// A label and its value in a details panel, both in Persian digits; the value is
// selectable, left-aligned, on one to seven lines; a thin rule under the row.
class InfoPanelRow : public QWidget {
    Q_OBJECT
public:
    InfoPanelRow(const QString &title, const std::optional<QString> &value, QWidget *parent = nullptr);
    QString titleText() const;
    QString valueText() const;
    // Shows another value in the same row (a panel that follows another record).
    void setValue(const std::optional<QString> &value);
    QLabel *valueLabel() const { return m_value; }

private:
    QLabel *m_title;
    QLabel *m_value;
};
