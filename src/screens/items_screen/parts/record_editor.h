#pragma once

#include <array>
#include <optional>

#include "common/widgets/editor_page.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "screens/items_screen/services/item_tools.h"
#include "screens/items_screen/services/record_form.h"

class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;
class CounterTextfield;
class CustomFloatActionButton;
class CustomTextField;
class DropListModel;
class ItemSuggestionTextField;
class MultiImageHolder;
class PriceTextField;
class RecipeCard;
class ScreenFrame;
class TagsBar;
struct ImageChange;

// The form shared by the item editor and the raw-ware editor: the picture gallery, the
// cards of the field map, live final price and the save; leaving with unsaved changes
// asks the editors' leave question. A new-record editor stays open and starts over after
// each save; an edit closes with false after its save. A refused or failed save is shown
// and keeps the form.
class RecordEditor : public EditorPage {
    Q_OBJECT
public:
    // `isRaw`: a raw-ware editor. The record to edit is `item` or `ware` (none: new).
    RecordEditor(bool isRaw, const std::optional<Item> &item, const std::optional<RawWare> &ware,
                 QWidget *parent = nullptr);

    bool isRaw() const { return m_isRaw; }
    bool isEditing() const { return m_oldItem || m_oldWare; }
    // The form as typed now, and as it was opened (or last cleared).
    RecordForm currentForm() const;
    const RecordForm &openedForm() const { return m_opened; }
    bool isDirty() const;
    const FieldMap &activeFields() const { return m_fields; }
    // Takes a changed field map (as the field manager does on "تایید") and stores it.
    void applyFieldMap(const FieldMap &fields);

    // Parts, for the keyboard and for tests.
    QLineEdit *nameEdit() const;
    CustomTextField *textField(const QString &objectName) const;
    PriceTextField *priceField(int level) const { return m_prices.at(level); }
    PriceTextField *costField() const { return m_cost; }
    QRadioButton *levelButton(int level) const { return m_levels.at(level); }
    CounterTextfield *stockField() const { return m_stock; }
    CounterTextfield *warningField() const { return m_warning; }
    CounterTextfield *discountField() const { return m_discount; }
    QLabel *finalPriceLabel() const { return m_finalPrice; }
    QLabel *duplicateNote() const { return m_duplicate; }
    RecipeCard *recipeCard() const { return m_recipe; }
    TagsBar *tagsBar() const { return m_tagsBar; }
    MultiImageHolder *imageHolder() const { return m_holder; }
    QWidget *card(const QString &objectName) const;
    CustomFloatActionButton *saveButton() const { return m_fab; }
    QLineEdit *serialEdit() const;

    // The save of the floating button, Ctrl+S, Enter and the leave question. True when
    // stored. A name that another stored item has is refused.
    bool save();
    // Runs the serial field's scan button.
    void scanSerial();
    // Takes a picture change of the gallery.
    void handleImageChange(const ImageChange &change);
    void openFieldManager();
    void openSaleLabels();

signals:
    // Emitted after each stored record.
    void saved();

protected:
    bool hasUnsavedChanges() const override { return isDirty(); }
    bool saveByButton() override { return save(); }
    QVariant popResult(bool) const override { return QVariant(false); }
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFrame *makeCard(const QString &objectName, const QString &title, const QString &icon, QWidget *action = nullptr);
    void buildForm(QVBoxLayout *column);
    void fill(const RecordForm &form);
    void applyVisibility();
    void refreshFinalPrice();
    void refreshDuplicate();
    void refreshLabels();
    QString selectedGroup() const;

    bool m_isRaw;
    std::optional<Item> m_oldItem;
    std::optional<RawWare> m_oldWare;
    FieldMap m_fields;
    RecordForm m_opened;
    QString m_openedGroup;
    QString m_folder;
    QStringList m_tags;
    std::optional<QString> m_mainImage;
    QStringList m_images;
    QStringList m_removed;
    bool m_saving = false;

    ScreenFrame *m_frame = nullptr;
    MultiImageHolder *m_holder = nullptr;
    ItemSuggestionTextField *m_itemName = nullptr;
    CustomTextField *m_wareName = nullptr;
    QLabel *m_duplicate = nullptr;
    QWidget *m_groupField = nullptr;
    TagsBar *m_tagsBar = nullptr;
    CustomTextField *m_serial = nullptr;
    CustomTextField *m_model = nullptr;
    CounterTextfield *m_stock = nullptr;
    DropListModel *m_unit = nullptr;
    QWidget *m_stockRow = nullptr;
    CounterTextfield *m_warning = nullptr;
    QWidget *m_warningRow = nullptr;
    CounterTextfield *m_subQuantity = nullptr;
    DropListModel *m_subUnit = nullptr;
    QWidget *m_subRow = nullptr;
    CustomTextField *m_color = nullptr;
    CustomTextField *m_size = nullptr;
    CounterTextfield *m_weight = nullptr;
    DropListModel *m_weightUnit = nullptr;
    QWidget *m_weightRow = nullptr;
    RecipeCard *m_recipe = nullptr;
    PriceTextField *m_cost = nullptr;
    std::array<PriceTextField *, 5> m_prices{};
    std::array<QRadioButton *, 5> m_levels{};
    QButtonGroup *m_levelGroup = nullptr;
    CounterTextfield *m_discount = nullptr;
    QWidget *m_discountRow = nullptr;
    QLabel *m_finalPrice = nullptr;
    CustomTextField *m_description = nullptr;
    QWidget *m_history = nullptr;
    QList<QFrame *> m_cards;
    CustomFloatActionButton *m_fab = nullptr;
};
