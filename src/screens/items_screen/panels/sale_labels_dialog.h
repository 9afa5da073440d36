#pragma once

#include <QWidget>

#include <array>
#include <functional>

class CustomDialog;
class CustomTextField;

// The names of the five price levels, written into the shop record on "ذخیره تغییرات"
// (each trimmed; an empty one brings the default name back). A failed write is shown
// and keeps the dialog open.
class SaleLabelsDialog : public QWidget {
    Q_OBJECT
public:
    explicit SaleLabelsDialog(QWidget *parent = nullptr);
    CustomTextField *field(int level) const { return m_fields.at(level); }
    // Stores the names; false when the write failed (reported).
    bool save();

    // Opens the dialog over `parent`; `answered` gets true after a save, false on
    // "انصراف" (nothing when dismissed otherwise).
    static CustomDialog *open(QWidget *parent, std::function<void(bool)> answered);

private:
    std::array<CustomTextField *, 5> m_fields{};
};
