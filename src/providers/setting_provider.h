#pragma once

#include <QObject>

// Whether deleting an order gives its goods back to stock (the delete dialog's
// checkbox). Kept for the run, not stored.
class SettingProvider : public QObject {
    Q_OBJECT
public:
    explicit SettingProvider(QObject *parent = nullptr) : QObject(parent) {}

    bool returnToStorage() const { return returnToStorage_; }
    void setReturnToStorage(bool value)
    {
        returnToStorage_ = value;
        emit changed();
    }

signals:
    void changed();

private:
    bool returnToStorage_ = false;
};

// Made at start and kept for the run; they hold nothing a screen uses.
class PrinterProvider : public QObject {
    Q_OBJECT
public:
    explicit PrinterProvider(QObject *parent = nullptr) : QObject(parent) {}
signals:
    void changed();
};

class WaiterProvider : public QObject {
    Q_OBJECT
public:
    explicit WaiterProvider(QObject *parent = nullptr) : QObject(parent) {}
signals:
    void changed();
};
