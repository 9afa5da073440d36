#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>

class QToolButton;

// The cover field of the ware-list settings: a 140 × 140 box that invites a choice, marks a
// PDF cover or shows an image cover, with a remove button in its corner while it holds a
// file. A tap (mouse, Enter or Space) opens the file picker; an unreadable picture shows a
// broken-picture mark.
class CustomFilePicker : public QAbstractButton {
    Q_OBJECT
public:
    using FilePicker = std::function<void(QWidget *parent, std::function<void(const QString &path)> chosen)>;
    // Replaces the system file picker (tests); an empty function restores it.
    static void setFilePicker(FilePicker picker);

    enum class Look { empty, pdf, image, broken };

    CustomFilePicker(const std::optional<QString> &filePath, const QString &label, const QString &hint,
                     std::function<void(const QString &)> onFilePicked, std::function<void()> onFileRemoved,
                     QWidget *parent = nullptr);

    void setFilePath(const std::optional<QString> &filePath);
    Look look() const;
    static Look lookOf(const std::optional<QString> &filePath);
    QToolButton *removeButton() const { return remove_; }
    void pickFile();
    QSize sizeHint() const override { return {140, 140}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<QString> path_;
    QString label_;
    QString hint_;
    std::function<void(const QString &)> onPicked_;
    std::function<void()> onRemoved_;
    QToolButton *remove_;
};
