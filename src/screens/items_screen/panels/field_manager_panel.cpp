/*
 * Builds one checkbox row for each key of a field map and keeps the switch states in a private
 * copy of that map. Titles and icons come from a fixed table, except for the price levels, whose
 * names are asked from ItemTools each time and can be renamed from the same dialog. A checkbox's
 * object name carries its key, which is how switches are found and retitled later. The copy leaves
 * through the dialog's closing value.
 */
#include "screens/items_screen/panels/field_manager_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/kit_style.h"
#include "screens/items_screen/panels/sale_labels_dialog.h"

namespace {

// One row of the table below. The titles hold Persian text and are read as UTF-8, while keys and
// icon names are plain ASCII and read as Latin-1.
struct KeyInfo {
    const char *key;
    const char *title;
    const char *icon;
};

// The price keys are left out, as levelOf() handles them. A key missing here still gets a row,
// with the "settings" icon and the key itself as its title.
const KeyInfo kKeys[] = {
    {"image", "تصویر آیتم", "image"},
    {"category", "دسته\u200cبندی و تگ\u200cها", "category"},
    {"serial", "شماره سریال / بارکد", "barcode"},
    {"model", "مدل آیتم", "info"},
    {"unit", "واحد اصلی و مقدار", "settings"},
    {"subUnit", "زیر واحد (تعداد در بسته/کارتن)", "settings"},
    {"color", "رنگ آیتم", "settings"},
    {"weight", "وزن آیتم", "settings"},
    {"size", "حجم / ابعاد / اندازه", "settings"},
    {"ingredients", "مواد تشکیل‌دهنده (رسپی)", "receipt"},
    {"discount", "درصد تخفیف", "settings"},
    {"description", "توضیحات تکمیلی", "edit"},
    {"priceHistory", "تاریخچه قیمت", "analytics"},
};

// Gives the zero-based price level, so "sale" is 0 and "sale3" is 2; other keys give -1. The order
// of the list is therefore part of the result, and callers test for >= 0.
int levelOf(const QString &key)
{
    static const QStringList levels{QStringLiteral("sale"), QStringLiteral("sale2"), QStringLiteral("sale3"),
                                    QStringLiteral("sale4"), QStringLiteral("sale5")};
    return int(levels.indexOf(key));
}

QString iconOf(const QString &key)
{
    if (levelOf(key) >= 0)
        return QStringLiteral("wallet");
    for (const KeyInfo &k : kKeys)
        if (key == QLatin1String(k.key))
            return QString::fromLatin1(k.icon);
    return QStringLiteral("settings");
}

} // namespace

QString FieldManagerPanel::titleOf(const QString &key)
{
    // Levels come first because their names can change while the panel is open; nothing is cached
    // here.
    if (const int level = levelOf(key); level >= 0)
        return ItemTools::getSaleFieldLabel(level);
    for (const KeyInfo &k : kKeys)
        if (key == QLatin1String(k.key))
            return QString::fromUtf8(k.title);
    return key;
}

FieldManagerPanel::FieldManagerPanel(const FieldMap &fields, QWidget *parent) : QWidget(parent), m_fields(fields)
{
    setObjectName(QStringLiteral("fieldManagerPanel"));
    setLayoutDirection(Qt::RightToLeft);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(8, 4, 8, 4);
    m_rows->setSpacing(0);
    for (const auto &[key, on] : m_fields) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 4, 6);
        auto *badge = new QLabel;
        badge->setPixmap(KitStyle::icon(iconOf(key), KitStyle::accent(), 20).pixmap(20, 20));
        badge->setFixedSize(34, 34);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background:#FFF3E0;border-radius:17px;"));
        line->addWidget(badge);
        auto *box = new QCheckBox(titleOf(key));
        // The prefix is a contract with switchOf() and rebuild(), which compare or cut it.
        box->setObjectName(QStringLiteral("field_") + key);
        // Set before the signal is connected, so the starting state isn't written back into
        // m_fields while the loop is still walking over it.
        box->setChecked(on);
        box->setMinimumHeight(30);
        // A local copy for the handler to capture, which outlives the loop.
        const QString k = key;
        connect(box, &QCheckBox::toggled, this, [this, k](bool value) { m_fields.insert(k, value); });
        line->addWidget(box, 1);
        m_switches.append(box);
        m_rows->addWidget(row);
        auto *rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(QStringLiteral("color:#EEEEEE;"));
        m_rows->addWidget(rule);
    }
}

// Returns null for a key that wasn't in the map given to the constructor.
QCheckBox *FieldManagerPanel::switchOf(const QString &key) const
{
    for (QCheckBox *box : m_switches)
        if (box->objectName() == QStringLiteral("field_") + key)
            return box;
    return nullptr;
}

// Only the texts change; the switch states and m_fields stay as the user left them.
void FieldManagerPanel::rebuild()
{
    // Cuts the six characters of "field_" to get the key back: "field_sale2" gives "sale2". A
    // longer prefix would need another number here.
    for (QCheckBox *box : m_switches)
        box->setText(titleOf(box->objectName().mid(6)));
}

CustomDialog *FieldManagerPanel::open(const FieldMap &fields, QWidget *parent,
                                      std::function<void(const FieldMap &)> confirmed)
{
    auto *panel = new FieldManagerPanel(fields);
    auto *labels = new ActionButton({}, {.label = QStringLiteral("تغییر عناوین قیمت‌ها"), .icon = QStringLiteral("edit"),
                                         .bgColor = KitStyle::teal(), .height = 36});
    labels->setObjectName(QStringLiteral("fieldManagerLabels"));
    labels->setToolTip(QStringLiteral("تغییر عناوین قیمت‌ها"));
    auto *ok = new ActionButton({}, {.label = QStringLiteral("تایید"), .icon = QStringLiteral("done"), .height = 36});
    ok->setObjectName(QStringLiteral("fieldManagerOk"));
    CustomDialogOptions o;
    o.actions = {labels, ok};
    auto *dialog = new CustomDialog(QStringLiteral("شخصی‌سازی فرم آیتم"), panel, o, parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("fieldManager"));
    // The label dialog answers later, when this panel may already be gone, so its callback checks
    // a guarded pointer.
    QPointer<FieldManagerPanel> guard(panel);
    labels->setOnPress([dialog, guard] {
        SaleLabelsDialog::open(dialog, [guard](bool saved) {
            if (saved && guard)
                guard->rebuild();
        });
    });
    // The map is read at the press, so it includes every switch changed until then.
    ok->setOnPress([dialog, panel] { dialog->closeWith(QVariant::fromValue(panel->localFields())); });
    // An invalid value means the sheet was dismissed: `confirmed` isn't called, but the dialog is
    // still freed.
    QObject::connect(dialog, &CustomDialog::closedWith, dialog, [dialog, confirmed](const QVariant &value) {
        if (value.isValid() && confirmed)
            confirmed(value.value<FieldMap>());
        dialog->deleteLater();
    });
    dialog->showOver();
    return dialog;
}
