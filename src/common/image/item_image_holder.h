#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

// A one-picture field: the picture of a path covering a 16:9 box, or "افزودن تصویر"
// to pick one; a picked file is copied ("resized-<name>" in the program's temporary
// folder) and the copy's path reported. The delete button reports no picture and removes
// the file only when it is such a copy. The owner keeps the path and gives it back.
class ItemImageHolder : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const std::optional<QString> &)>;
    ItemImageHolder(const std::optional<QString> &path, Callback onChanged, QWidget *parent = nullptr);

    void setPath(const std::optional<QString> &path);
    const std::optional<QString> &path() const { return m_path; }
    bool isProcessing() const { return m_processing; }
    // The text shown instead of a picture (empty while a picture shows).
    QString placeholderText() const;
    QToolButton *deleteButton() const { return m_delete; }

    // Picks and copies a file, as a tap on the empty box does.
    void pick();
    void deletePicture();

    // Picks a file and answers with its path, or none; replaceable for tests.
    using FilePicker = std::function<void(QWidget *from, std::function<void(const std::optional<QString> &)> done)>;
    static void setFilePicker(FilePicker picker);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void load();
    std::optional<QString> m_path;
    Callback m_onChanged;
    QImage m_image;
    QString m_placeholder;
    QString m_placeholderIcon;
    bool m_processing = false;
    QToolButton *m_delete;
};
