#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class CustomIconButton;

// The search field of the item and raw-ware app bars, with a button that scans a
// barcode into it.
class CustomSearchField : public QWidget {
    Q_OBJECT
public:
    // Starts a scan and later answers with a code, or with none when cancelled.
    using Scanner = std::function<void(QWidget *from, std::function<void(const std::optional<QString> &)> done)>;

    explicit CustomSearchField(std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    QWidget *clearButton() const;
    CustomIconButton *scanButton() const { return m_scan; }

    // The program's barcode scanner; until one is set the button does nothing.
    static void setScanner(Scanner scanner);
    // The scanner set by setScanner (empty until one is set).
    static Scanner currentScanner();
    // Takes the answer of a scan: a code replaces the text and is reported.
    void takeScan(const std::optional<QString> &code);

private:
    void refreshStart();
    std::function<void(const QString &)> m_onChanged;
    QLineEdit *m_edit;
    CustomIconButton *m_clear;
    CustomIconButton *m_scan;
    QAction *m_searchIcon;
};
