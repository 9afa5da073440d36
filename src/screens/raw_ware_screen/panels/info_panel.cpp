/*
 * Describes a raw ware for DetailsPanel and hosts that panel in a dialog or a fixed-width frame.
 * wareSpec() bundles the box, the texts and the callbacks; these look the ware up by id whenever
 * they are called, so they work on what is stored then. When the panel reports the ware gone, the
 * dialog closes itself, while the frame passes the news on through onDeleted().
 */
#include "screens/raw_ware_screen/panels/info_panel.h"

#include <QVBoxLayout>

#include "screens/items_screen/panels/details_panel.h"
#include "screens/items_screen/services/record_actions.h"
#include "screens/items_screen/widgets/list_pictures.h"
#include "services/yurn_boxes.h"

InfoPanelContent warePanelContent(const RawWare &ware)
{
    InfoPanelContent c;
    c.picturePath = ListPictures::resolve(ware.imagePath);
    c.title = ware.wareName;
    c.isWare = true;
    c.priceCaption = QStringLiteral("قیمت:");
    c.priceItem = ItemTexts::priceItemOf(ware);
    c.tags = ware.tags;
    const QString unit = QLatin1Char(' ') + ItemTexts::currencySymbol();
    // The total is quantity times purchase cost: 3 units at 500 give 1500. The stock figure
    // changes colour when isLowStock() says so.
    c.stats = {{QStringLiteral("قیمت خرید"), ItemTexts::bare(ware.cost) + unit, QColor(0x00, 0x89, 0x7B)},
               {QStringLiteral("موجودی"), ItemTexts::stockText(ware.quantity) + QLatin1Char(' ') + ware.unit,
                ItemTexts::isLowStock(ware.quantity, ware.warningQuantity) ? QColor(0xE5, 0x39, 0x35) : QColor(0xED, 0x92, 0x1B)},
               {QStringLiteral("ارزش کل"), ItemTexts::bare(ware.quantity * ware.cost) + unit, QColor(0x75, 0x75, 0x75)}};
    const FieldMap fields = ItemTools::getActiveItemFields();
    c.rows = ItemTexts::wareInfo(ware, fields);
    // The history is filled only when its field is switched on and the ware has one.
    if (ItemTools::isOn(fields, QStringLiteral("priceHistory")) && ware.saleHistory)
        c.history = *ware.saleHistory;
    c.imageErrorTitle = QStringLiteral("WareInfoPanel image error");
    return c;
}

namespace {

DetailsPanel::Spec wareSpec(const QString &id, bool compact)
{
    DetailsPanel::Spec s;
    s.id = id;
    s.compact = compact;
    // If the box cannot be had, s.box keeps its default and the rest of the spec is still filled
    // in.
    try {
        s.box = YurnBoxes::getRawWare().impl();
    } catch (const std::exception &) {
    }
    // Holds the id by value, since the callbacks that copy this lambda are called after wareSpec()
    // has returned. A box that throws counts as a missing ware.
    auto find = [id]() -> std::shared_ptr<RawWare> {
        try {
            return YurnBoxes::getRawWare().get(id.toStdString());
        } catch (const std::exception &) {
            return nullptr;
        }
    };
    s.content = [find]() -> std::optional<InfoPanelContent> {
        const auto ware = find();
        return ware ? std::optional(warePanelContent(*ware)) : std::nullopt;
    };
    s.editArgument = [find]() -> QVariant {
        const auto ware = find();
        return ware ? QVariant::fromValue(*ware) : QVariant();
    };
    s.editRoute = QStringLiteral("/add-ware-screen");
    s.deletePermission = QStringLiteral("deleteWare");
    s.question = QStringLiteral("آیا از حذف کالای مورد نظر مطمئن هستید؟");
    s.successText = QStringLiteral("کالای مورد نظر حذف شد!");
    s.doDelete = [find]() {
        const auto ware = find();
        // A ware already gone gives false without trying the deletion.
        return ware && RecordActions::deleteWareWithPictures(nullptr, *ware);
    };
    return s;
}

} // namespace

WareInfoPanel::WareInfoPanel(const QString &wareId, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wareInfoPanel"));
    // Closing destroys the dialog, so it must be created with new and not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("جزئیات کالا"));
    setMaximumSize(480, 720);
    // Leaves 32 pixels of the parent's window free: a window 400 wide gives 368, and one of 512 or
    // more gives the full 480.
    resize(qMin(480, parent ? parent->window()->width() - 32 : 480), qMin(720, parent ? parent->window()->height() - 32 : 720));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_panel = new DetailsPanel(wareSpec(wareId, false), this);
    column->addWidget(m_panel);
    connect(m_panel, &DetailsPanel::gone, this, &QDialog::close);
}

InfoPanelDesktop::InfoPanelDesktop(const QString &wareId, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("infoPanelDesktop"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedWidth(320);
    setStyleSheet(QStringLiteral("#infoPanelDesktop{background:white;border:1px solid #E0E0E0;border-radius:14px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_panel = new DetailsPanel(wareSpec(wareId, true), this);
    column->addWidget(m_panel);
    // Signal to signal: the frame stays in place, and whoever holds it decides what happens next.
    connect(m_panel, &DetailsPanel::gone, this, &InfoPanelDesktop::onDeleted);
}
