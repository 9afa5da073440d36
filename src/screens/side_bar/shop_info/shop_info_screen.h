#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class CustomTextField;
class ImagePickerHolder;

// The shop's identity: name, code, phones, address, description and logo. Only the
// save button writes them into the shop record.
class ShopInfoScreen : public QWidget {
    Q_OBJECT
public:
    explicit ShopInfoScreen(QWidget *parent = nullptr);
    ~ShopInfoScreen() override;

    // How a picture is picked: the system's file picker unless replaced (tests).
    using FilePicker = std::function<void(QWidget *parent, std::function<void(std::optional<QString>)> done)>;
    static void setFilePicker(FilePicker picker);

    CustomTextField *field(const QString &name) const;
    const std::optional<QString> &logo() const { return m_logo; }
    void pickLogo();
    void removeLogo();
    // Saves into the shop record (the button also closes the screen).
    // False when the record could not be written (reported to the user).
    bool storeInfoShop();
    void save();

private:
    QList<CustomTextField *> m_fields;
    ImagePickerHolder *m_picker = nullptr;
    std::optional<QString> m_logo;
    std::optional<QString> m_storedLogo;
    QList<QString> m_unsavedCopies;
};
