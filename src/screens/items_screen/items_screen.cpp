/*
 * Shows the item box through the shared record list: the base class runs the list, and the
 * overrides here read rows from m_model and turn them into cards, picker results and printable
 * wares. A new list query goes the other way, from the screen to the model. Deletion is handed to
 * RecordActions.
 */
#include "screens/items_screen/items_screen.h"

#include <exception>

#include "constants/error_handler.h"
#include "screens/items_screen/panels/item_info_panel.h"
#include "services/yurn_boxes.h"
#include "constants/utils.h"

namespace {
RecordListScreen::Config itemConfig()
{
    RecordListScreen::Config c;
    c.title = QStringLiteral("آیتم‌ها");
    c.printTooltip = QStringLiteral("چاپ لیست آیتم‌ها");
    c.sortOptions = {ItemTools::sortCreated, ItemTools::sortModified, ItemTools::sortAlphabet};
    c.isRaw = false;
    c.emptyIcon = QStringLiteral("fastfood");
    c.emptyText = QStringLiteral("آیتمی یافت نشد");
    c.addRoute = QStringLiteral("/add-item-screen");
    c.deletePermission = QStringLiteral("deleteItem");
    return c;
}
} // namespace

ItemsScreen::ItemsScreen(const QString &key, QWidget *parent)
    : RecordListScreen(itemConfig(), key, parent), m_model(new ItemListModel(this))
{
    setObjectName(QStringLiteral("itemsScreen"));
    // The query goes in before the box, so the model already has it when the records arrive.
    m_model->setQuery(listQuery());
    try {
        m_model->attach(YurnBoxes::getItem());
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("ItemsScreen load error")});
    }
    // While the base constructor runs, m_model isn't set and virtual calls don't reach the
    // overrides here, so this step must wait for this body. It also runs after a failed load, with
    // no box attached.
    finishSetUp();
}

CardData ItemsScreen::cardAt(int row) const
{
    CardData d;
    const auto item = m_model->recordAt(row);
    // A row without a record gives a default card.
    if (!item)
        return d;
    d.name = item->itemName;
    d.category = item->category;
    d.tags = item->tags;
    d.imagePath = item->imagePath;
    d.priceItem = *item;
    return d;
}

void ItemsScreen::applyQuery(const ListQuery &query) { m_model->setQuery(query); }

QWidget *ItemsScreen::makeSidePanel(const QString &id)
{
    auto *panel = new ItemInfoPanelDesktop(id);
    connect(panel, &ItemInfoPanelDesktop::onDeleted, this, [this] { m_model->setHighlighted(QString()); });
    return panel;
}

QDialog *ItemsScreen::makeDetailsDialog(const QString &id) { return new ItemInfoPanel(id, this); }

QVariant ItemsScreen::recordValue(int row) const
{
    const auto item = m_model->recordAt(row);
    return item ? QVariant::fromValue(*item) : QVariant();
}

// Prints what the list shows, or everything when it shows nothing: of 40 items, a search matching
// 3 prints 3, one matching none prints 40.
QList<Ware> ItemsScreen::waresToPrint() const
{
    auto records = m_model->shown();
    if (records.empty())
        records = m_model->all();
    QList<Ware> wares;
    for (const auto &i : records)
        wares.append(Ware::fromItem(*i));
    return wares;
}

// Keeps the order of ids; an id the model can't find is skipped, so the result may be shorter.
QList<Ware> ItemsScreen::waresOf(const QStringList &ids) const
{
    QList<Ware> wares;
    for (const QString &id : ids)
        if (const auto record = m_model->find(id))
            wares.append(Ware::fromItem(*record));
    return wares;
}

RecordActions::DeleteResult ItemsScreen::deleteIds(const QStringList &ids) { return RecordActions::deleteItems(this, ids); }

QString ItemsScreen::deletedText(int count) const { return utils::showCount(count) + QStringLiteral(" آیتم حذف شد"); }
