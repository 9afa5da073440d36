/*
 * Edits the shop record's texts and logo in a card of text fields under a logo picker. The
 * constructor loads the record into the widgets; edits then stay in the widgets and in m_logo
 * until storeInfoShop writes them back. A picked picture is first copied into the logo folder, and
 * m_logo holds the path of the copy. m_storedLogo and m_unsavedCopies tell the destructor which
 * copies no record names, so it can delete them.
 */
#include "screens/side_bar/shop_info/shop_info_screen.h"

#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/image_picker_holder.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "navigator.h"
#include "screens/home_screen/widgets/gradient_panel.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/side_bar/shop_info/logo_files.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "constants/utils.h"

namespace {

// Empty until setFilePicker fills it; pickLogo uses the system dialog while it is empty.
ShopInfoScreen::FilePicker &picker()
{
    static ShopInfoScreen::FilePicker p;
    return p;
}

// open() returns at once, so done runs later from the event loop: with the chosen path, or with
// nullopt on cancel. The dialog deletes itself when it closes.
void systemPicker(QWidget *parent, std::function<void(std::optional<QString>)> done)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("انتخاب لوگو"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(utils::imageNameFilter());
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done](const QString &file) { done(file); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [done] { done(std::nullopt); });
    dialog->open();
}

struct FieldDef {
    const char *name;
    QString label;
    int lines;
    int maxLength;
    TextFormatter format;
};

// The row order is a contract: the constructor pairs rows by index with the list its texts lambda
// builds, and storeInfoShop reads m_fields by the same index. A row added or moved here has to be
// changed in both of those places too.
const QList<FieldDef> &fieldDefs()
{
    static const QList<FieldDef> defs = {
        {"shopName", QStringLiteral("نام فروشگاه"), 1, 35, TextFormatter::normal},
        {"shopCode", QStringLiteral("کد فروشگاه"), 1, 35, TextFormatter::normal},
        {"phoneNumber", QStringLiteral("شماره تلفن"), 1, 15, TextFormatter::number},
        {"phoneNumber2", QStringLiteral("شماره تلفن دوم"), 1, 15, TextFormatter::number},
        {"address", QStringLiteral("آدرس"), 2, 120, TextFormatter::normal},
        {"description", QStringLiteral("توضیحات"), 4, 120, TextFormatter::normal},
    };
    return defs;
}

} // namespace

void ShopInfoScreen::setFilePicker(FilePicker p) { picker() = std::move(p); }

ShopInfoScreen::ShopInfoScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shopInfoScreen"));
    auto *frame = new ScreenFrame(QStringLiteral("اطلاعات شرکت/فروشگاه"), {}, this);
    QVBoxLayout *column = frame->setCardBody(560, 18, 8);

    const std::optional<Shop> shop = ShopRecord::load();
    m_logo = shop ? shop->logoImage : std::nullopt;
    // m_logo follows the picks on screen, while m_storedLogo stays at what the record names until
    // a save succeeds.
    m_storedLogo = m_logo;
    m_picker = new ImagePickerHolder(QStringLiteral("انتخاب لوگو"), QStringLiteral("add_photo"), m_logo,
                                     [this] { pickLogo(); }, [this] { removeLogo(); });
    m_picker->setObjectName(QStringLiteral("logoPicker"));
    m_picker->setFixedSize(140, 140);
    column->addWidget(m_picker, 0, Qt::AlignHCenter);

    const auto texts = [](const Shop &s) {
        return QStringList{s.shopName, s.shopCode, s.phoneNumber, s.phoneNumber2, s.address, s.description};
    };
    const QStringList values = shop ? texts(*shop) : QStringList(6, QString());
    // A fresh record holds words that name its fields ("نام فروشگاه", "شماره تلفن اول",
    // ...): they are hints to the person, never values to edit (or print).
    const QStringList hints = texts(Shop());
    for (int i = 0; i < fieldDefs().size(); ++i) {
        const FieldDef &def = fieldDefs()[i];
        CustomTextFieldOptions o;
        o.label = def.label;
        o.maxLine = def.lines;
        o.maxLength = def.maxLength;
        o.textFormat = def.format;
        o.hint = hints.value(i);
        auto *field = new CustomTextField(o);
        field->setObjectName(QString::fromLatin1(def.name));
        const QString value = values.value(i);
        // A stored value equal to its hint is shown as an empty field, so the next save writes an
        // empty text in its place.
        field->setText(!value.isEmpty() && value == hints.value(i) ? QString() : value);
        m_fields.append(field);
        column->addWidget(field);
    }
    CustomFloatActionButtonOptions fab;
    fab.icon = QStringLiteral("done");
    fab.label = QStringLiteral("ذخیره");
    auto *saveButton = new CustomFloatActionButton([this] { save(); }, fab);
    saveButton->setObjectName(QStringLiteral("saveShopInfo"));
    column->addSpacing(8);
    column->addWidget(saveButton, 0, Qt::AlignHCenter);
}

ShopInfoScreen::~ShopInfoScreen()
{
    // Copies picked but never saved are not kept.
    for (const QString &copy : m_unsavedCopies)
        if (copy != m_storedLogo.value_or(QString()))
            QFile::remove(copy);
}

// Looks a field up by the name column of fieldDefs, such as "shopCode"; an unknown name gives
// nullptr.
CustomTextField *ShopInfoScreen::field(const QString &name) const
{
    for (CustomTextField *f : m_fields)
        if (f->objectName() == name)
            return f;
    return nullptr;
}

void ShopInfoScreen::pickLogo()
{
    const std::optional<QString> previous = m_logo;
    m_logo.reset();
    m_picker->setFile(m_logo);
    // The picker may answer after the screen has been closed; the guarded pointer is null by then
    // and the answer is dropped.
    QPointer<ShopInfoScreen> self(this);
    auto done = [self, previous](std::optional<QString> picked) {
        if (!self)
            return;
        if (picked && !LogoFiles::isPicture(*picked)) {
            // Refused: the logo stays as it was and the user is told why.
            UserMessages::showSnack(self, QStringLiteral("فایل انتخاب شده تصویر نیست"), SnackType::error);
            self->m_logo = previous;
            self->m_picker->setFile(previous);
            return;
        }
        std::optional<QString> copy;
        if (picked)
            copy = LogoFiles::keepCopy(*picked);
        // Noted so that the destructor can delete it if no save follows. Picking three pictures in
        // a row leaves three entries here.
        if (copy)
            self->m_unsavedCopies.append(*copy);
        self->m_logo = copy;
        self->m_picker->setFile(copy);
    };
    if (picker())
        picker()(this, done);
    else
        systemPicker(this, done);
}

// Clears the logo on screen alone. The file stays on disk until storeInfoShop has written a record
// without it.
void ShopInfoScreen::removeLogo()
{
    m_logo.reset();
    m_picker->setFile(m_logo);
}

bool ShopInfoScreen::storeInfoShop()
{
    // The record is read again at save time, so the parts this screen does not edit are written
    // back with their current values.
    std::optional<Shop> stored = ShopRecord::load();
    Shop shop = stored.value_or(Shop());
    // With no record yet, the defaults of Shop supply the rest; signature and stamp are cleared so
    // that no default path is stored for them.
    if (!stored) {
        shop.signatureImage.reset();
        shop.stampImage.reset();
    }
    shop.shopName = m_fields[0]->text();
    shop.shopCode = m_fields[1]->text();
    shop.phoneNumber = m_fields[2]->text();
    shop.phoneNumber2 = m_fields[3]->text();
    shop.address = m_fields[4]->text();
    shop.description = m_fields[5]->text();
    // Taken from the record just read, so removeReplaced gets the path that this write replaces.
    const std::optional<QString> previous = stored ? stored->logoImage : std::nullopt;
    shop.logoImage = m_logo;
    // A failed write keeps the screen open with what was typed, and the old logo file.
    if (!ErrorHandler::guardWrite(this, QStringLiteral("ذخیره اطلاعات فروشگاه انجام نشد"),
                                  [&] { ShopRecord::store(shop); }))
        return false;
    // The record now names the new logo; the one it replaced can go.
    LogoFiles::removeReplaced(previous, m_logo);
    // The saved copy now belongs to the record and leaves the unsaved list; copies from earlier
    // picks stay listed and are deleted with the screen.
    m_storedLogo = m_logo;
    m_unsavedCopies.removeAll(m_logo.value_or(QString()));
    return true;
}

void ShopInfoScreen::save()
{
    if (!storeInfoShop())
        return;
    // Pops when this screen's page is the current one, so a save called while another page is on
    // top does not close that page.
    if (RouteNavigator *nav = RouteNavigator::instance())
        if (nav->currentPage() == RoutePage::pageOf(this))
            nav->pop();
}
