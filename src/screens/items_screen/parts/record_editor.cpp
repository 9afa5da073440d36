#include "screens/items_screen/parts/record_editor.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/category/modern_category_selector.h"
#include "common/image/image_list_ops.h"
#include "common/image/multi_image_holder.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_icon_button.h"
#include "common/widgets/custom_search_field.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/drop_list_model.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/item_suggestion_text_field.h"
#include "common/widgets/kit_style.h"
#include "common/widgets/price_text_field.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"
#include "screens/items_screen/panels/field_manager_panel.h"
#include "screens/items_screen/panels/sale_labels_dialog.h"
#include "screens/items_screen/parts/group_field.h"
#include "screens/items_screen/parts/recipe_card.h"
#include "screens/items_screen/services/record_store.h"
#include "screens/items_screen/widgets/price_history_widget.h"
#include "screens/items_screen/widgets/tags_bar.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace {

const char *const kSaleKeys[] = {"sale", "sale2", "sale3", "sale4", "sale5"};

QList<Item> storedItems()
{
    QList<Item> out;
    try {
        for (const auto &i : YurnBoxes::getItem().values())
            if (i)
                out.append(*i);
    } catch (const std::exception &) {
    }
    return out;
}

CustomTextField *makeTextField(const QString &name, const QString &label, int maxLength, int lines = 1)
{
    CustomTextFieldOptions o;
    o.label = label;
    o.maxLength = maxLength;
    o.maxLine = lines;
    auto *f = new CustomTextField(o);
    f->setObjectName(name);
    return f;
}

CounterTextfield *counter(const QString &name, const QString &label, double max, std::function<void(const QString &)> changed = {})
{
    CounterTextfieldOptions o;
    o.isDouble = true;
    o.label = label;
    o.minValue = 0;
    o.maxValue = max;
    o.onChanged = std::move(changed);
    auto *c = new CounterTextfield(o);
    c->setObjectName(name);
    return c;
}

DropListModel *dropList(const QString &name, const QStringList &items, const QString &selected,
                        const QStringList &shown = {})
{
    DropListModelOptions o;
    o.width = 120;
    o.height = 40;
    o.translatedList = shown;
    auto *d = new DropListModel(items, {}, selected, o);
    d->setObjectName(name);
    return d;
}

// Controls side by side, wrapping onto the next line in a narrow window.
QWidget *row(std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    auto *line = new FlowLayout(8, 8, w);
    line->setContentsMargins(0, 0, 0, 0);
    for (QWidget *child : widgets)
        line->addWidget(child);
    return w;
}

} // namespace

RecordEditor::RecordEditor(bool isRaw, const std::optional<Item> &item, const std::optional<RawWare> &ware,
                           QWidget *parent)
    : EditorPage(parent), m_isRaw(isRaw), m_oldItem(isRaw ? std::nullopt : item), m_oldWare(isRaw ? ware : std::nullopt)
{
    setObjectName(isRaw ? QStringLiteral("addWareScreen") : QStringLiteral("addItemScreen"));
    WareProvider &wp = AppProviders::ware();
    try {
        wp.loadCategories();
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.route = QStringLiteral("RecordEditor loadCategories")});
    }
    m_fields = ItemTools::getActiveItemFields(this);
    m_folder = Address::itemsImage().value_or(QString());

    auto *fieldsButton = new CustomIconButton([this] { openFieldManager(); }, QStringLiteral("settings"),
                                              {.label = QStringLiteral("مدیریت نمایش فیلدها"), .color = Qt::white});
    fieldsButton->setObjectName(QStringLiteral("openFieldManager"));
    QString title;
    if (m_isRaw)
        title = isEditing() ? QStringLiteral("ویرایش کالای خام") : QStringLiteral("افزودن کالای خام");
    else
        title = isEditing() ? QStringLiteral("ویرایش آیتم") : QStringLiteral("افزودن آیتم");
    m_frame = new ScreenFrame(title, {fieldsButton}, this);
    auto *body = new QWidget;
    body->setMaximumWidth(650);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 90);
    column->setSpacing(12);
    buildForm(column);
    m_frame->setBody(body);

    CustomFloatActionButtonOptions fo;
    fo.icon = QStringLiteral("done");
    fo.label = isEditing() ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("افزودن به لیست");
    m_fab = new CustomFloatActionButton([this] { save(); }, fo, this);
    m_fab->setObjectName(QStringLiteral("saveRecord"));
    // The button floats in a band of its own under the fields: a click meant for a
    // field never lands on it.
    m_frame->keepBottomBand(m_fab->sizeHint().height() + 32);

    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] { save(); });

    RecordForm start = m_isRaw ? RecordForms::newWareForm() : RecordForm();
    if (m_oldItem) {
        try {
            start = RecordForms::fromItem(*m_oldItem);
            wp.selectedItemGroup = m_oldItem->category.isEmpty() ? WareProvider::allGroups : m_oldItem->category;
        } catch (const std::exception &e) {
            ErrorHandler::errorManger(this, e, {.title = QStringLiteral("خطا در بازیابی اطلاعات آیتم")});
        }
    } else if (m_oldWare) {
        try {
            start = RecordForms::fromWare(*m_oldWare);
            wp.selectedRawWareGroup = m_oldWare->category.isEmpty() ? WareProvider::allGroups : m_oldWare->category;
        } catch (const std::exception &e) {
            ErrorHandler::errorManger(this, e, {.title = QStringLiteral("خطا در بازیابی اطلاعات کالای خام")});
        }
    }
    if (auto *group = qobject_cast<ModernCategorySelector *>(m_groupField))
        group->refresh();
    fill(start);
    m_opened = currentForm();
    m_openedGroup = selectedGroup();
    applyVisibility();
    if (QLineEdit *edit = nameEdit())
        edit->setFocus();
}

QFrame *RecordEditor::makeCard(const QString &objectName, const QString &title, const QString &icon, QWidget *action)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setStyleSheet(QStringLiteral("#%1{background:rgba(255,255,255,235);border-radius:14px;}").arg(objectName));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    auto *badge = new QLabel;
    badge->setPixmap(KitStyle::icon(icon, KitStyle::accent(), 20).pixmap(20, 20));
    head->addWidget(badge);
    auto *label = new QLabel(title);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    label->setFont(bold);
    head->addWidget(label, 1);
    if (action)
        head->addWidget(action);
    column->addLayout(head);
    m_cards.append(card);
    return card;
}

void RecordEditor::buildForm(QVBoxLayout *column)
{
    // Pictures.
    m_holder = new MultiImageHolder(std::nullopt, m_folder, {}, [this](const ImageChange &c) { handleImageChange(c); });
    m_holder->setObjectName(QStringLiteral("recordPictures"));
    column->addWidget(m_holder);

    // Basic card.
    QFrame *basic = makeCard(QStringLiteral("basicCard"), QStringLiteral("مشخصات پایه"), QStringLiteral("info"));
    auto *basicColumn = static_cast<QVBoxLayout *>(basic->layout());
    if (m_isRaw) {
        m_wareName = makeTextField(QStringLiteral("name"), QStringLiteral("نام کالا"), 35);
        basicColumn->addWidget(m_wareName);
    } else {
        m_itemName = new ItemSuggestionTextField([this](const std::shared_ptr<Item> &picked) {
            if (!picked)
                return;
            m_itemName->setText(picked->itemName);
            if (!picked->unit.isEmpty())
                m_unit->setSelectedValue(picked->unit);
            refreshDuplicate();
        });
        m_itemName->setObjectName(QStringLiteral("name"));
        // The kit's field is 150 wide; in the form it takes the card's width.
        m_itemName->setMinimumWidth(0);
        m_itemName->setMaximumWidth(QWIDGETSIZE_MAX);
        m_itemName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        basicColumn->addWidget(m_itemName);
        connect(m_itemName->lineEdit(), &QLineEdit::textChanged, this, [this] { refreshDuplicate(); });
        m_duplicate = new QLabel(RecordForms::nameTakenMessage());
        m_duplicate->setObjectName(QStringLiteral("duplicateNote"));
        m_duplicate->setStyleSheet(QStringLiteral("color:#D32F2F;"));
        m_duplicate->hide();
        basicColumn->addWidget(m_duplicate);
    }
    m_groupField = makeGroupField(m_isRaw);
    basicColumn->addWidget(m_groupField);
    m_tagsBar = new TagsBar({}, [this](const QStringList &tags) {
        m_tags = tags;
        m_tagsBar->setTags(tags);
    });
    basicColumn->addWidget(m_tagsBar);

    auto *scan = new QToolButton;
    scan->setObjectName(QStringLiteral("serialScan"));
    scan->setIcon(KitStyle::icon(QStringLiteral("barcode"), KitStyle::accent(), 20));
    scan->setToolTip(QStringLiteral("اسکن بارکد"));
    scan->setAutoRaise(true);
    scan->setFocusPolicy(Qt::StrongFocus);
    connect(scan, &QToolButton::clicked, this, &RecordEditor::scanSerial);
    {
        CustomTextFieldOptions o;
        o.label = m_isRaw ? QStringLiteral("شماره سریال / بارکد کالا") : QStringLiteral("شماره سریال / بارکد آیتم");
        o.maxLength = 40;
        o.suffixIcon = scan;
        o.suffixTooltip = QStringLiteral("اسکن بارکد");
        m_serial = new CustomTextField(o);
        m_serial->setObjectName(QStringLiteral("serial"));
    }
    basicColumn->addWidget(m_serial);
    m_model = makeTextField(QStringLiteral("model"), m_isRaw ? QStringLiteral("مدل کالا") : QStringLiteral("مدل آیتم"), 35);
    basicColumn->addWidget(m_model);
    column->addWidget(basic);

    // Stock and attributes.
    QFrame *stock = makeCard(QStringLiteral("stockCard"), QStringLiteral("موجودی و ویژگی‌ها"), QStringLiteral("settings"));
    auto *stockColumn = static_cast<QVBoxLayout *>(stock->layout());
    m_stock = counter(QStringLiteral("stock"), QStringLiteral("موجودی اصلی"), 99999999);
    m_unit = dropList(QStringLiteral("unit"), RecordForms::units(), RecordForms::units().first());
    m_stockRow = row({m_stock, m_unit});
    stockColumn->addWidget(m_stockRow);
    m_warning = counter(QStringLiteral("warning"), QStringLiteral("حد هشدار"), 1000000);
    m_warningRow = row({new QLabel(QStringLiteral("حد هشدار موجودی:")), m_warning});
    stockColumn->addWidget(m_warningRow);
    m_subQuantity = counter(QStringLiteral("subQuantity"), QStringLiteral("مقدار زیر واحد"), 999999);
    m_subUnit = dropList(QStringLiteral("subUnit"), RecordForms::units(), RecordForms::units().first());
    {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("subUnitBox"));
        box->setStyleSheet(QStringLiteral("#subUnitBox{border:1px solid #BDBDBD;border-radius:10px;}"));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->addWidget(new QLabel(QStringLiteral("زیر واحد (محتویات هر بسته/کارتن):")));
        boxColumn->addWidget(row({m_subQuantity, m_subUnit}));
        m_subRow = box;
    }
    stockColumn->addWidget(m_subRow);
    m_color = makeTextField(QStringLiteral("color"), QStringLiteral("رنگ"), 35);
    stockColumn->addWidget(m_color);
    m_size = makeTextField(QStringLiteral("size"), QStringLiteral("حجم / ابعاد / اندازه"), 35);
    stockColumn->addWidget(m_size);
    m_weight = counter(QStringLiteral("weight"), QStringLiteral("وزن"), 99999999);
    m_weightUnit = dropList(QStringLiteral("weightUnit"), RecordForms::weightUnits(), RecordForms::weightUnits().first(),
                            RecordForms::shownWeightUnits());
    m_weightRow = row({m_weight, m_weightUnit});
    stockColumn->addWidget(m_weightRow);
    column->addWidget(stock);

    // Recipe.
    if (!m_isRaw) {
        QFrame *recipe = makeCard(QStringLiteral("recipeCardBox"), QStringLiteral("مواد تشکیل‌دهنده (رسپی)"),
                                  QStringLiteral("receipt"));
        m_recipe = new RecipeCard;
        static_cast<QVBoxLayout *>(recipe->layout())->addWidget(m_recipe);
        column->addWidget(recipe);
    }

    // Pricing.
    auto *labelsAction = new QToolButton;
    labelsAction->setObjectName(QStringLiteral("changeSaleLabels"));
    labelsAction->setText(QStringLiteral("تغییر عناوین قیمت"));
    labelsAction->setIcon(KitStyle::icon(QStringLiteral("edit"), KitStyle::teal(), 16));
    labelsAction->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    labelsAction->setAutoRaise(true);
    labelsAction->setFocusPolicy(Qt::StrongFocus);
    connect(labelsAction, &QToolButton::clicked, this, &RecordEditor::openSaleLabels);
    QFrame *pricing = makeCard(QStringLiteral("pricingCard"), QStringLiteral("قیمت‌گذاری و تخفیف"), QStringLiteral("wallet"),
                               labelsAction);
    auto *pricingColumn = static_cast<QVBoxLayout *>(pricing->layout());
    if (m_isRaw) {
        m_cost = new PriceTextField(QStringLiteral("قیمت خرید"), nullptr, {}, [this](const QString &) { refreshFinalPrice(); });
        m_cost->setObjectName(QStringLiteral("cost"));
        pricingColumn->addWidget(m_cost);
    }
    m_levelGroup = new QButtonGroup(this);
    for (int level = 0; level < 5; ++level) {
        auto *radio = new QRadioButton;
        radio->setObjectName(QStringLiteral("level%1").arg(level));
        radio->setToolTip(QStringLiteral("قیمت فعال"));
        m_levelGroup->addButton(radio, level);
        m_levels[level] = radio;
        auto *price = new PriceTextField(ItemTools::getSaleFieldLabel(level), radio, {},
                                         [this](const QString &) { refreshFinalPrice(); });
        price->setObjectName(QString::fromLatin1(kSaleKeys[level]));
        m_prices[level] = price;
        connect(price->field(), &CustomTextField::textChanged, this, [this] { refreshFinalPrice(); });
        pricingColumn->addWidget(price);
    }
    connect(m_levelGroup, &QButtonGroup::idClicked, this, [this](int) { refreshFinalPrice(); });
    m_discount = counter(QStringLiteral("discount"), QStringLiteral("%"), 100, [this](const QString &) { refreshFinalPrice(); });
    connect(m_discount->lineEdit(), &QLineEdit::textChanged, this, [this] { refreshFinalPrice(); });
    m_finalPrice = new QLabel(QStringLiteral("0"));
    m_finalPrice->setObjectName(QStringLiteral("finalPrice"));
    QFont bold = m_finalPrice->font();
    bold.setBold(true);
    m_finalPrice->setFont(bold);
    {
        auto *box = new QWidget;
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        auto *rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
        boxColumn->addWidget(rule);
        boxColumn->addWidget(row({new QLabel(QStringLiteral("درصد تخفیف:")), m_discount}));
        auto *final = new QFrame;
        final->setObjectName(QStringLiteral("finalBox"));
        final->setStyleSheet(QStringLiteral("#finalBox{background:#E8F5E9;border-radius:8px;}"));
        auto *finalRow = new QHBoxLayout(final);
        finalRow->addWidget(new QLabel(m_isRaw ? QStringLiteral("قیمت نهایی فروش با تخفیف:")
                                               : QStringLiteral("قیمت نهایی با تخفیف:")));
        finalRow->addStretch();
        finalRow->addWidget(m_finalPrice);
        boxColumn->addWidget(final);
        m_discountRow = box;
    }
    pricingColumn->addWidget(m_discountRow);
    column->addWidget(pricing);

    // Description.
    QFrame *notes = makeCard(QStringLiteral("descriptionCard"), QStringLiteral("توضیحات تکمیلی"), QStringLiteral("edit"));
    m_description = makeTextField(QStringLiteral("description"), QStringLiteral("هرگونه توضیح یا یادداشت"), 600, 4);
    static_cast<QVBoxLayout *>(notes->layout())->addWidget(m_description);
    column->addWidget(notes);

    // Price history of an edited record.
    if (isEditing()) {
        QList<PriceHistory> entries;
        if (m_oldItem) {
            entries = m_oldItem->saleHistory.value_or(QList<PriceHistory>());
            if (entries.isEmpty())
                entries = {PriceHistory(m_oldItem->createDate, 0, m_oldItem->sale, m_oldItem->sale2, m_oldItem->sale3,
                                        m_oldItem->sale4, m_oldItem->sale5)};
        } else {
            entries = m_oldWare->saleHistory.value_or(QList<PriceHistory>());
            if (entries.isEmpty())
                entries = {PriceHistory(m_oldWare->createDate, 0, m_oldWare->sale.value_or(0), m_oldWare->sale2,
                                        m_oldWare->sale3, m_oldWare->sale4, m_oldWare->sale5)};
        }
        m_history = new PriceHistoryWidget(entries);
        m_history->setObjectName(QStringLiteral("priceHistory"));
        column->addWidget(m_history);
    }
    column->addStretch();
}

QLineEdit *RecordEditor::nameEdit() const { return m_isRaw ? m_wareName->lineEdit() : m_itemName->lineEdit(); }

QLineEdit *RecordEditor::serialEdit() const { return m_serial->lineEdit(); }

CustomTextField *RecordEditor::textField(const QString &objectName) const
{
    return findChild<CustomTextField *>(objectName);
}

QWidget *RecordEditor::card(const QString &objectName) const
{
    for (QFrame *c : m_cards)
        if (c->objectName() == objectName)
            return c;
    return nullptr;
}

RecordForm RecordEditor::currentForm() const
{
    RecordForm f;
    f.name = m_isRaw ? m_wareName->text() : m_itemName->text();
    f.serial = m_serial->text();
    f.model = m_model->text();
    f.cost = m_cost ? m_cost->text() : QString();
    for (int level = 0; level < 5; ++level)
        f.sales[level] = m_prices[level]->text();
    f.quantity = m_stock->text();
    f.warningQuantity = m_isRaw ? m_warning->text() : QString();
    f.description = m_description->text();
    f.discount = m_discount->text();
    f.color = m_color->text();
    f.size = m_size->text();
    f.weight = m_weight->text();
    f.subQuantity = m_subQuantity->text();
    f.unit = m_unit->currentValue();
    f.subUnit = m_subUnit->currentValue();
    f.weightUnit = m_weightUnit->currentValue();
    f.saleIndex = std::max(0, m_levelGroup->checkedId());
    f.tags = m_tags;
    if (m_recipe)
        f.ingredients = m_recipe->recipe();
    f.mainImage = m_mainImage;
    f.images = m_images;
    f.removedImages = m_removed;
    return f;
}

void RecordEditor::fill(const RecordForm &f)
{
    if (m_isRaw)
        m_wareName->setText(f.name);
    else
        m_itemName->setText(f.name);
    m_serial->setText(f.serial);
    m_model->setText(f.model);
    if (m_cost)
        m_cost->setText(f.cost);
    for (int level = 0; level < 5; ++level)
        m_prices[level]->setText(f.sales[level]);
    m_stock->setText(f.quantity);
    m_warning->setText(f.warningQuantity);
    m_description->setText(f.description);
    m_discount->setText(f.discount);
    m_color->setText(f.color);
    m_size->setText(f.size);
    m_weight->setText(f.weight);
    m_subQuantity->setText(f.subQuantity);
    m_unit->setSelectedValue(f.unit);
    m_subUnit->setSelectedValue(f.subUnit);
    m_weightUnit->setSelectedValue(f.weightUnit);
    m_levels[std::clamp(f.saleIndex, 0, 4)]->setChecked(true);
    m_tags = f.tags;
    m_tagsBar->setTags(m_tags);
    if (m_recipe)
        m_recipe->setRecipe(f.ingredients);
    m_mainImage = f.mainImage;
    m_images = f.images;
    m_removed = f.removedImages;
    m_holder->setImages(m_mainImage, m_images);
    refreshFinalPrice();
    refreshDuplicate();
}

QString RecordEditor::selectedGroup() const
{
    const WareProvider &wp = AppProviders::ware();
    return m_isRaw ? wp.selectedRawWareGroup : wp.selectedItemGroup;
}

bool RecordEditor::isDirty() const
{
    return RecordForms::isDirty(m_opened, currentForm()) || selectedGroup() != m_openedGroup;
}

void RecordEditor::applyVisibility()
{
    const auto on = [this](const char *key) { return ItemTools::isOn(m_fields, QString::fromLatin1(key)); };
    m_holder->setVisible(on("image") && !m_folder.isEmpty());
    m_groupField->setVisible(on("category"));
    m_tagsBar->setVisible(on("category"));
    m_serial->setVisible(on("serial"));
    m_model->setVisible(on("model"));
    m_stockRow->setVisible(on("unit"));
    m_warningRow->setVisible(m_isRaw && on("unit"));
    m_subRow->setVisible(on("subUnit"));
    m_color->setVisible(on("color"));
    m_size->setVisible(on("size"));
    m_weightRow->setVisible(on("weight"));
    card(QStringLiteral("stockCard"))->setVisible(on("unit") || on("subUnit") || on("color") || on("weight") || on("size"));
    if (QWidget *recipe = card(QStringLiteral("recipeCardBox")))
        recipe->setVisible(on("ingredients"));
    bool anyPrice = false;
    for (int level = 0; level < 5; ++level) {
        const bool shown = on(kSaleKeys[level]);
        m_prices[level]->setVisible(shown);
        anyPrice = anyPrice || shown;
    }
    m_discountRow->setVisible(on("discount"));
    card(QStringLiteral("pricingCard"))->setVisible(m_isRaw || anyPrice || on("discount"));
    card(QStringLiteral("descriptionCard"))->setVisible(on("description"));
    if (m_history)
        m_history->setVisible(on("priceHistory"));
}

void RecordEditor::refreshFinalPrice()
{
    if (!m_finalPrice || !m_levelGroup)
        return;
    RecordForm f;
    f.saleIndex = std::max(0, m_levelGroup->checkedId());
    for (int level = 0; level < 5; ++level)
        if (m_prices[level])
            f.sales[level] = m_prices[level]->text();
    f.discount = m_discount ? m_discount->text() : QString();
    m_finalPrice->setText(RecordForms::finalPrice(f));
}

void RecordEditor::refreshDuplicate()
{
    if (!m_duplicate)
        return;
    const QString selfId = m_oldItem ? m_oldItem->itemId : QString();
    m_duplicate->setVisible(RecordForms::isDuplicateName(storedItems(), m_itemName->text(), selfId));
}

void RecordEditor::refreshLabels()
{
    for (int level = 0; level < 5; ++level)
        m_prices[level]->field()->setLabel(ItemTools::getSaleFieldLabel(level));
}

void RecordEditor::handleImageChange(const ImageChange &change)
{
    if (change.newImageList)
        m_images = *change.newImageList;
    m_mainImage = change.newMainImagePath;
    if (change.deletedImagePath)
        m_removed.append(*change.deletedImagePath);
    m_holder->setImages(m_mainImage, m_images);
}

void RecordEditor::applyFieldMap(const FieldMap &fields)
{
    m_fields = fields;
    applyVisibility();
    ErrorHandler::Options options;
    options.route = m_isRaw ? QStringLiteral("AddRawWareScreen _openFieldManager")
                            : QStringLiteral("AddItemScreen _openFieldManager");
    options.showSnackbar = true;
    options.title = m_isRaw ? QStringLiteral("خطا در ذخیره تنظیمات فیلدهای کالا")
                            : QStringLiteral("خطا در ذخیره تنظیمات فیلدهای آیتم");
    try {
        FormSettings::storeFieldMap(fields);
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, options);
    }
}

void RecordEditor::openFieldManager()
{
    QPointer<RecordEditor> self(this);
    FieldManagerPanel::open(m_fields, this, [self](const FieldMap &fields) {
        if (self)
            self->applyFieldMap(fields);
    });
}

void RecordEditor::openSaleLabels()
{
    QPointer<RecordEditor> self(this);
    SaleLabelsDialog::open(this, [self](bool saved) {
        if (saved && self)
            self->refreshLabels();
    });
}

void RecordEditor::scanSerial()
{
    const CustomSearchField::Scanner scanner = CustomSearchField::currentScanner();
    if (!scanner)
        return;
    QPointer<RecordEditor> self(this);
    scanner(this, [self](const std::optional<QString> &code) {
        if (self && code && !code->isEmpty())
            self->m_serial->setText(*code);
    });
}

bool RecordEditor::save()
{
    if (m_saving)
        return false;
    const RecordForm form = currentForm();
    std::optional<QString> problem = RecordForms::check(form, m_isRaw);
    if (!problem && !m_isRaw)
        problem = RecordForms::nameTaken(storedItems(), form.name, m_oldItem ? m_oldItem->itemId : QString(), m_opened.name);
    if (problem) {
        UserMessages::showSnack(this, *problem, SnackType::error);
        return false;
    }
    if (isEditing() && !isDirty()) {
        // Nothing changed: the record stays as stored (its date, its price history, and
        // whatever another hand changed since it was opened).
        closeEditor(true);
        return true;
    }
    m_saving = true;
    m_fab->setEnabled(false);
    bool stored = false;
    try {
        if (m_isRaw)
            RecordStore::saveWare(form, m_opened, m_oldWare, AppProviders::ware(), m_folder);
        else
            RecordStore::saveItem(form, m_opened, m_oldItem, AppProviders::ware(), m_folder);
        stored = true;
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e,
                                  {.route = m_isRaw ? QStringLiteral("AddWareScreen saveWare")
                                                    : QStringLiteral("AddItemScreen saveItem"),
                                   .showSnackbar = true,
                                   .title = m_isRaw ? QStringLiteral("ذخیره کالا انجام نشد")
                                                    : QStringLiteral("ذخیره آیتم انجام نشد")});
    }
    m_saving = false;
    m_fab->setEnabled(true);
    if (!stored)
        return false;
    emit saved();
    if (isEditing()) {
        closeEditor(true);
        return true;
    }
    UserMessages::showSnack(this, m_isRaw ? QStringLiteral("کالا به لیست افزوده شد!") : QStringLiteral("آیتم با موفقیت ذخیره شد"),
                            SnackType::success);
    fill(RecordForms::cleared(form));
    m_opened = currentForm();
    m_openedGroup = selectedGroup();
    if (QLineEdit *edit = nameEdit())
        edit->setFocus();
    return true;
}

void RecordEditor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        goBack();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QWidget *focus = focusWidget();
        // A keyboard scanner ends its code with Enter: the serial field never saves.
        if (focus == serialEdit() || qobject_cast<QPlainTextEdit *>(focus))
            return;
        save();
        return;
    }
    EditorPage::keyPressEvent(event);
}

void RecordEditor::resizeEvent(QResizeEvent *event)
{
    EditorPage::resizeEvent(event);
    const QSize size = m_fab->sizeHint();
    int x = layoutDirection() == Qt::RightToLeft ? 24 : width() - size.width() - 24;
    if (utils::screenType(this) != ScreenType::mobile)
        x = (width() - size.width()) / 2;
    m_fab->setGeometry(x, height() - size.height() - 16, size.width(), size.height());
    m_fab->raise();
}
