#pragma once

#include <QLabel>
#include <QString>

#include <optional>

// A round picture of a person: the file at `image`, cropped to a circle, or a white
// person icon on the brand orange when there is none or it cannot be read.
class Avatar : public QLabel {
    Q_OBJECT
public:
    Avatar(const std::optional<QString> &image, int diameter, QWidget *parent = nullptr);
    // Whether the picture file was shown (false: the icon).
    bool showsPicture() const { return m_picture; }

    // The picture cropped to fill `size`, or a null pixmap when the file cannot be read.
    static QPixmap cropped(const QString &path, const QSize &size);

private:
    bool m_picture = false;
};
