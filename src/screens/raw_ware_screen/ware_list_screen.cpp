/*
 * Fits the shared record list screen to raw wares: wareConfig gives it texts, sort labels and
 * routes, and the overrides give it cards, panels, print lists and deletion. The WareListModel
 * holds the records; rows are resolved through its recordAt and ids through its find. Records are
 * handed out as values, either a RawWare inside a QVariant or a Ware made from it.
 */
#include "screens/raw_ware_screen/ware_list_screen.h"

#include <exception>

#include "constants/error_handler.h"
#include "screens/items_screen/services/item_texts.h"
#include "screens/raw_ware_screen/panels/info_panel.h"
#include "services/yurn_boxes.h"
#include "constants/utils.h"

namespace {
RecordListScreen::Config wareConfig()
{
    RecordListScreen::Config c;
    c.title = QStringLiteral("مواد اولیه و کالاهای خام");
    c.printTooltip = QStringLiteral("چاپ لیست کالاها");
    // WareTools::filterList compares with three of these labels; sortModified is its fallback, so
    // an unknown label gives the modified order as well.
    c.sortOptions = {ItemTools::sortCreated, ItemTools::sortModified, ItemTools::sortAlphabet, ItemTools::sortStock};
    c.isRaw = true;
    c.emptyIcon = QStringLiteral("box");
    c.emptyText = QStringLiteral("کالای خامی یافت نشد");
    c.addRoute = QStringLiteral("/add-ware-screen");
    c.deletePermission = QStringLiteral("deleteWare");
    return c;
}
} // namespace

WareListScreen::WareListScreen(const QString &key, QWidget *parent)
    : RecordListScreen(wareConfig(), key, parent), m_model(new WareListModel(this))
{
    setObjectName(QStringLiteral("wareListScreen"));
    // Set before the box is attached, so the model already has its filter and sort when the
    // records arrive.
    m_model->setQuery(listQuery());
    // A failure to get or attach the box is reported but does not stop the constructor:
    // finishSetUp still has to run to complete the screen.
    try {
        m_model->attach(YurnBoxes::getRawWare());
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("WareListScreen load error")});
    }
    finishSetUp();
}

CardData WareListScreen::cardAt(int row) const
{
    CardData d;
    const auto ware = m_model->recordAt(row);
    // A row without a record gives a default card instead of a null dereference.
    if (!ware)
        return d;
    d.name = ware->wareName;
    d.category = ware->category;
    d.tags = ware->tags;
    d.imagePath = ware->imagePath;
    d.priceItem = ItemTexts::priceItemOf(*ware);
    d.isWare = true;
    d.stock = QStringLiteral("موجودی: ") + ItemTexts::stockText(ware->quantity) + QLatin1Char(' ') + ware->unit;
    d.lowStock = ItemTexts::isLowStock(ware->quantity, ware->warningQuantity);
    return d;
}

void WareListScreen::applyQuery(const ListQuery &query) { m_model->setQuery(query); }

QWidget *WareListScreen::makeSidePanel(const QString &id)
{
    auto *panel = new InfoPanelDesktop(id);
    // The empty id takes the highlight off once the panel reports its ware deleted.
    connect(panel, &InfoPanelDesktop::onDeleted, this, [this] { m_model->setHighlighted(QString()); });
    return panel;
}

QDialog *WareListScreen::makeDetailsDialog(const QString &id) { return new WareInfoPanel(id, this); }

QVariant WareListScreen::recordValue(int row) const
{
    const auto ware = m_model->recordAt(row);
    // A row without a record gives an invalid QVariant, which a caller can tell apart with
    // isValid.
    return ware ? QVariant::fromValue(*ware) : QVariant();
}

QList<Ware> WareListScreen::waresToPrint() const
{
    // When the current filter shows nothing, the whole stock is taken, so the result is empty only
    // if the model holds no records.
    auto records = m_model->shown();
    if (records.empty())
        records = m_model->all();
    QList<Ware> wares;
    for (const auto &w : records)
        wares.append(Ware::fromRawWare(*w));
    return wares;
}

QList<Ware> WareListScreen::waresOf(const QStringList &ids) const
{
    QList<Ware> wares;
    // Ids without a record are skipped, so the result can be shorter than the ids; it follows
    // their order, not that of the screen.
    for (const QString &id : ids)
        if (const auto record = m_model->find(id))
            wares.append(Ware::fromRawWare(*record));
    return wares;
}

RecordActions::DeleteResult WareListScreen::deleteIds(const QStringList &ids) { return RecordActions::deleteWares(this, ids); }

QString WareListScreen::deletedText(int count) const { return utils::showCount(count) + QStringLiteral(" کالا حذف شد"); }
