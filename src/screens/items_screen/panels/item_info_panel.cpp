#include "screens/items_screen/panels/item_info_panel.h"

#include <QVBoxLayout>

#include "constants/money_rule.h"
#include "screens/items_screen/panels/details_panel.h"
#include "screens/items_screen/services/record_actions.h"
#include "screens/items_screen/widgets/list_pictures.h"
#include "services/yurn_boxes.h"

InfoPanelContent itemPanelContent(const Item &item)
{
    InfoPanelContent c;
    c.picturePath = ListPictures::resolve(item.imagePath);
    c.title = item.itemName;
    c.priceCaption = QStringLiteral("قیمت فروش:");
    c.priceItem = item;
    c.tags = item.tags;
    c.withPriceStat = true;
    // The sum is the price the row shows (after the item's discount) times its quantity.
    const double shownPrice = MoneyRule::figure(ItemTexts::hasDiscount(item) ? item.saleConverted() : ItemTexts::levelPrice(item));
    c.stats = {{QStringLiteral("تعداد"), ItemTexts::stockText(item.quantity), QColor(0xED, 0x92, 0x1B)},
               {QStringLiteral("جمع"), ItemTexts::bare(shownPrice * item.quantity) + QLatin1Char(' ') + ItemTexts::currencySymbol(),
                QColor(0x75, 0x75, 0x75)}};
    const FieldMap fields = ItemTools::getActiveItemFields();
    c.rows = ItemTexts::itemInfo(item, fields);
    if (ItemTools::isOn(fields, QStringLiteral("priceHistory")) && item.saleHistory)
        c.history = *item.saleHistory;
    c.imageErrorTitle = QStringLiteral("ItemInfoPanel image error");
    return c;
}

namespace {

DetailsPanel::Spec itemSpec(const QString &id, bool compact)
{
    DetailsPanel::Spec s;
    s.id = id;
    s.compact = compact;
    try {
        s.box = YurnBoxes::getItem().impl();
    } catch (const std::exception &) {
    }
    auto find = [id]() -> std::shared_ptr<Item> {
        try {
            return YurnBoxes::getItem().get(id.toStdString());
        } catch (const std::exception &) {
            return nullptr;
        }
    };
    s.content = [find]() -> std::optional<InfoPanelContent> {
        const auto item = find();
        return item ? std::optional(itemPanelContent(*item)) : std::nullopt;
    };
    s.editArgument = [find]() -> QVariant {
        const auto item = find();
        return item ? QVariant::fromValue(*item) : QVariant();
    };
    s.editRoute = QStringLiteral("/add-item-screen");
    s.deletePermission = QStringLiteral("deleteItem");
    s.question = QStringLiteral("آیا از حذف آیتم مورد نظر مطمئن هستید؟");
    s.successText = QStringLiteral("آیتم مورد نظر حذف شد!");
    return s;
}

} // namespace

ItemInfoPanel::ItemInfoPanel(const QString &itemId, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("itemInfoPanel"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("جزئیات آیتم"));
    setMaximumSize(480, 720);
    resize(qMin(480, parent ? parent->window()->width() - 32 : 480), qMin(720, parent ? parent->window()->height() - 32 : 720));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    DetailsPanel::Spec spec = itemSpec(itemId, false);
    spec.doDelete = [itemId, this]() {
        const auto item = YurnBoxes::getItem().get(itemId.toStdString());
        return item && RecordActions::deleteItemWithPictures(this, *item);
    };
    m_panel = new DetailsPanel(spec, this);
    column->addWidget(m_panel);
    connect(m_panel, &DetailsPanel::gone, this, &QDialog::close);
}

ItemInfoPanelDesktop::ItemInfoPanelDesktop(const QString &itemId, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("itemInfoPanelDesktop"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedWidth(320);
    setStyleSheet(QStringLiteral("#itemInfoPanelDesktop{background:white;border:1px solid #E0E0E0;border-radius:14px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    DetailsPanel::Spec spec = itemSpec(itemId, true);
    spec.doDelete = [itemId, this]() {
        const auto item = YurnBoxes::getItem().get(itemId.toStdString());
        return item && RecordActions::deleteItemWithPictures(this, *item);
    };
    m_panel = new DetailsPanel(spec, this);
    column->addWidget(m_panel);
    connect(m_panel, &DetailsPanel::gone, this, &ItemInfoPanelDesktop::onDeleted);
}
