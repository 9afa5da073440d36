#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

// A square tile that invites the user to pick an image and then shows it, with a red
// mark that removes it.
class ImagePickerHolder : public QWidget {
    Q_OBJECT
public:
    ImagePickerHolder(const QString &title, const QString &icon, const std::optional<QString> &file,
                      std::function<void()> onPick, std::function<void()> onRemove, QWidget *parent = nullptr);

    void setFile(const std::optional<QString> &file);
    std::optional<QString> file() const { return m_file; }
    QToolButton *removeButton() const { return m_remove; }
    bool showsPicture() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    QString m_title;
    QString m_icon;
    std::optional<QString> m_file;
    std::function<void()> m_onPick;
    QLabel *m_view;
    QToolButton *m_remove;
};
