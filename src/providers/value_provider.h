#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The item-image folder and the lists' inverted-sort switch.
class ValueProvider : public QObject {
    Q_OBJECT
public:
    explicit ValueProvider(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<QString> &itemsImagePath() const { return itemsImagePath_; }
    bool invertSort() const { return invertSort_; }

    // Takes the item-image folder (created when missing) and notifies. False when the
    // folder cannot be made; the path then stays as it was.
    bool initAddress();

    void setInvertSort(bool value)
    {
        invertSort_ = value;
        emit changed();
    }

signals:
    void changed();

private:
    std::optional<QString> itemsImagePath_;
    bool invertSort_ = false;
};
