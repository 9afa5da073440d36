#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

// An image tile of a settings page: the picture when its path names an existing file
// (with edit and delete buttons), else an empty frame with "افزودن تصویر". Tapping the
// tile or the edit button opens the file picker; a chosen file's path is reported as is
// (no copy); the delete button reports the removal.
class ModernImagePicker : public QWidget {
    Q_OBJECT
public:
    // Opens a file picker for images and reports the chosen path (never blocks).
    using FilePicker = std::function<void(QWidget *parent, std::function<void(const QString &path)> chosen)>;
    static void setFilePicker(FilePicker picker);

    ModernImagePicker(const QString &label, const std::optional<QString> &imagePath,
                      std::function<void(const QString &)> onPicked, std::function<void()> onClear,
                      const QString &description = {}, const std::optional<QColor> &accent = std::nullopt,
                      QWidget *parent = nullptr);

    void setImagePath(const std::optional<QString> &path);
    bool hasImage() const;
    void pick();
    QToolButton *tile() const { return tile_; }
    QToolButton *editButton() const { return edit_; }
    QToolButton *deleteButton() const { return delete_; }

private:
    void refresh();
    std::optional<QString> path_;
    std::function<void(const QString &)> onPicked_;
    std::function<void()> onClear_;
    QColor accent_;
    QToolButton *tile_;
    QToolButton *edit_;
    QToolButton *delete_;
};
