/*
 * Keeps the print settings record of a screen in step with its typed text fields, saves it, and
 * turns a list of wares into a PDF, a social image or a settings archive. Edits go through change,
 * which saves at once, or changeCoalesced, which saves on a timer; both end in write, which copies
 * the text holders into the record first. An output run filters and orders the wares, freezes
 * everything it needs in a context, and hands that to a generator on a worker thread. The result
 * comes back through one shared future watcher, and busy_ lets a single run proceed at a time.
 */
#include "print_screen_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

#include "common/pdf/font_service.h"
#include "common/pdf/pdf_api.h"
#include "common/pdf_grok/ware_list/print_settings_archive.h"
#include "common/time/clock.h"
#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "models/category.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "providers/value_provider.h"
#include "screens/items_screen/services/item_tools.h"
#include "screens/raw_ware_screen/services/ware_tools.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

using Fields = PrintScreenController::Fields;

namespace {

// Stable sort of a list by a key computed once per element.
template <class KeyOf, class Less>
QList<Ware> sortedBy(const QList<Ware> &wares, KeyOf keyOf, Less less)
{
    using Key = decltype(keyOf(wares.front()));
    // Holds each key with its original index, so the wares stay in place while sorting and each is
    // copied once at the end. An empty list passes through, because the front() used to deduce the
    // key type is never evaluated.
    std::vector<std::pair<Key, qsizetype>> keyed;
    keyed.reserve(wares.size());
    for (qsizetype i = 0; i < wares.size(); ++i)
        keyed.emplace_back(keyOf(wares[i]), i);
    // Stability matters: wares with equal keys keep the order the caller gave them.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) { return less(a.first, b.first); });
    QList<Ware> out;
    out.reserve(wares.size());
    for (const auto &k : keyed)
        out.append(wares[k.second]);
    return out;
}

double priceAfterDiscount(const Ware &w)
{
    return w.saleConverted();
}

// A typed number (Latin or Persian digits); none for an empty or unreadable text.
std::optional<double> readNumber(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return utils::stringToDouble(text.trimmed());
}

// Maps a colour slot to the record member that holds it, for the colours that may be absent. The
// border colour is a plain value of another type, so it yields a null member pointer; callers must
// deal with that slot before dereferencing the result.
std::optional<std::int64_t> Fields::*nullableColour(PrintScreenController::Colour slot)
{
    switch (slot) {
    case PrintScreenController::Colour::background: return &Fields::tableBackgroundColor;
    case PrintScreenController::Colour::alternateRow: return &Fields::alternateRowColor;
    case PrintScreenController::Colour::itemBackground: return &Fields::itemBackgroundColor;
    case PrintScreenController::Colour::border: break;
    }
    return nullptr;
}

// The groups list the print types for which a field chip is offered; fieldChips ties each row to
// one of them. A print type found in no group, such as imagesOnly, gets its chips from separate
// conditions there.
const QStringList groupA = {QStringLiteral("custom"), QStringLiteral("modernCustom"), QStringLiteral("catalogFullPage")};
const QStringList groupB = {QStringLiteral("catalog"),  QStringLiteral("catalog2"),     QStringLiteral("catalog3"),
                            QStringLiteral("catalogFullPage"), QStringLiteral("custom"), QStringLiteral("modernCustom")};
const QStringList groupC = {QStringLiteral("catalog2"), QStringLiteral("custom"), QStringLiteral("modernCustom"),
                            QStringLiteral("catalogFullPage")};
const QStringList groupD = {QStringLiteral("ticket"),   QStringLiteral("catalog"),         QStringLiteral("catalog2"),
                            QStringLiteral("catalog3"), QStringLiteral("catalogFullPage"), QStringLiteral("custom"),
                            QStringLiteral("modernCustom")};

} // namespace

const QStringList &PrintScreenController::builtInFonts()
{
    static const QStringList fonts = {QStringLiteral("mitra"),    QStringLiteral("sahel"),  QStringLiteral("sahel-Bold"),
                                      QStringLiteral("koodak"),   QStringLiteral("roya"),   QStringLiteral("royab"),
                                      QStringLiteral("terafik"),  QStringLiteral("terafikb"), QStringLiteral("elham"),
                                      QStringLiteral("titr"),     QStringLiteral("lalezar"), QStringLiteral("arial"),
                                      QStringLiteral("arialbd")};
    return fonts;
}

const QStringList &PrintScreenController::pageSizes()
{
    // Function-local statics are built once on first use, so the returned reference stays valid
    // for later callers.
    static const QStringList sizes = {QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A3")};
    return sizes;
}

const QStringList &PrintScreenController::sortKeys()
{
    static const QStringList keys = {QStringLiteral("modifiedDate"), QStringLiteral("createdDate"),
                                     QStringLiteral("name"),         QStringLiteral("quantity"),
                                     QStringLiteral("custom"),       QStringLiteral("price")};
    return keys;
}

const QStringList &PrintScreenController::textDirs()
{
    // The order is part of the contract: textDirIndex and setTextDirIndex use positions in this
    // list, so moving an entry changes what a position means.
    static const QStringList dirs = {QStringLiteral("ltr"), QStringLiteral("default"), QStringLiteral("rtl")};
    return dirs;
}

// Sets up usable defaults without reading any storage; load does the reading. An empty subGroup
// becomes allGroup, and the two generators and the font lister start as the real services but can
// be replaced.
PrintScreenController::PrintScreenController(QList<Ware> wares, QString subGroup, QObject *parent)
    : QObject(parent), wares_(std::move(wares)), subGroup_(subGroup.isEmpty() ? allGroup : std::move(subGroup)),
      settings_(std::make_shared<PrintSettings>()), fontLister_(&FontService::getAllFonts),
      pdfGenerator_(&WareListExport::generatePdf), socialGenerator_(&WareListExport::generateSocialImage)
{
    // commitHolders copies the holders over the record, so the text scale holder starts with the
    // neutral scale.
    holders_[int(Holder::textScale)] = QStringLiteral("1");
    timer_.setSingleShot(true);
    timer_.setInterval(saveDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { write(); });
    // The shop's name, logo, phones and currencies can change while the screen is open
    // (its own shop-details button leads there): outputs and options follow them.
    connect(&AppProviders::user(), &UserProvider::changed, this, [this] {
        try {
            readShop();
        } catch (const std::exception &) {
            // Returning here also skips the changed signal, since nothing new was read.
            return; // the record last read stays
        }
        emit changed();
    });
}

// The screen flushes its last change as it goes out of sight; here only the work in
// flight ends.
PrintScreenController::~PrintScreenController() { watcher_.waitForFinished(); }

// Reads the shop, then the settings, and returns the error text if either read throws. In that
// case a default record replaces the settings, and neither the fonts nor the changed signal
// follow. If the settings box is not open, the current record is kept and the load still counts as
// successful.
std::optional<QString> PrintScreenController::load()
{
    try {
        readShop();
        if (YurnBoxes::isOpen(YurnBoxes::printSettingsDb))
            settings_ = PrintSettings::loadOrDefault(YurnBoxes::getPrintSettings());
    } catch (const std::exception &e) {
        settings_ = std::make_shared<PrintSettings>();
        // The holders must follow the replaced record, or the next write would copy stale text
        // into it.
        syncHolders();
        return QString::fromUtf8(e.what());
    }
    syncHolders();
    reloadFonts();
    emit changed();
    return std::nullopt;
}

// Takes the first shop record and ignores others. With a closed box, no records or a null first
// record, shop_ keeps its earlier value.
void PrintScreenController::readShop()
{
    if (!YurnBoxes::isOpen(YurnBoxes::shopDb))
        return;
    const auto shops = YurnBoxes::getShopInfo().values();
    if (!shops.empty() && shops.front())
        shop_ = *shops.front();
}

void PrintScreenController::reloadFonts()
{
    fonts_ = fontLister_ ? fontLister_() : QStringList();
    emit fontsChanged();
}

QStringList PrintScreenController::fonts() const
{
    // An empty result from the lister falls back to the built-in names, so the font choice is not
    // left empty.
    return fonts_.isEmpty() ? builtInFonts() : fonts_;
}

// Copies record to holders, the reverse of commitHolders. Call it after replacing settings_ and
// before write. An absent height or width shows as empty text rather than as 0.
void PrintScreenController::syncHolders()
{
    holders_[int(Holder::textScale)] = decimalText(settings_->textScale);
    holders_[int(Holder::fileName)] = settings_->fileName.value_or(QString());
    holders_[int(Holder::height)] = settings_->containerHeight ? decimalText(*settings_->containerHeight) : QString();
    holders_[int(Holder::width)] = settings_->containerWidth ? decimalText(*settings_->containerWidth) : QString();
}

QString PrintScreenController::decimalText(double value)
{
    return utils::fieldNumber(value);
}

// Applies an edit and saves immediately, which also covers any change still waiting on the timer.
// An edit to text scale, file name, height or width does not survive here, because write
// overwrites those four from the holders; change them through setHolder.
void PrintScreenController::change(const std::function<void(Fields &)> &edit)
{
    edit(*settings_);
    write();
    emit changed();
}

// Applies the edit in memory at once but delays the save, so that typing or dragging does not
// write on each step.
void PrintScreenController::changeCoalesced(const std::function<void(Fields &)> &edit)
{
    edit(*settings_);
    // A running timer is not restarted. The save therefore comes saveDelayMs after the first
    // unsaved change, even if further changes keep arriving, and takes all of them along.
    if (!timer_.isActive())
        timer_.start();
    emit changed();
}

// Saves now if a delayed save is pending and returns its error text. No value means either that
// nothing was waiting or that the save went through.
std::optional<QString> PrintScreenController::flush()
{
    if (!timer_.isActive())
        return std::nullopt;
    return write();
}

// Copies the four text holders into the record. Text without a number becomes 1.0 for the scale
// and 0.0 for height and width, so an absent height turns into 0.0 here rather than staying
// absent.
void PrintScreenController::commitHolders()
{
    settings_->textScale = readNumber(holder(Holder::textScale)).value_or(1.0);
    settings_->fileName = holder(Holder::fileName);
    settings_->containerHeight = readNumber(holder(Holder::height)).value_or(0.0);
    settings_->containerWidth = readNumber(holder(Holder::width)).value_or(0.0);
}

// The one place that saves the record. Failures are reported to the user here and also returned,
// so callers may ignore the result without hiding the error; the record in memory keeps its
// changes either way.
std::optional<QString> PrintScreenController::write()
{
    // Stopped first, so a save made directly replaces the pending one instead of being repeated by
    // it.
    timer_.stop();
    commitHolders();
    // Counts attempts, including those that fail below.
    ++writes_;
    try {
        auto box = YurnBoxes::getPrintSettings();
        PrintSettings::save(box, settings_);
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        ErrorHandler::errorManger(parent(), text,
                                  {.route = QStringLiteral("PrintScreen _saveSettings error"),
                                   .showSnackbar = true,
                                   .title = saveErrorTitle});
        return text;
    }
    return std::nullopt;
}

// Stores raw typed text. The file name enters the record at once; the numeric fields stay as text
// until commitHolders parses them, so a half-typed number is not rewritten under the user.
void PrintScreenController::setHolder(Holder which, const QString &text)
{
    holders_[int(which)] = text;
    if (which == Holder::fileName)
        changeCoalesced([&](Fields &f) { f.fileName = text; });
    else
        changeCoalesced([](Fields &) {});
}

// Gives range, number of steps, decimals and unit suffix for a slider. The scale runs from 0.5 to
// 3 in 25 steps of 0.1; height and width move in steps of 10, as 800 / 80 and 1000 / 100. Any
// other holder gets the scale's values.
const PrintScreenController::SliderSpec &PrintScreenController::sliderSpec(Holder which)
{
    static const SliderSpec scale{0.5, 3, 25, 1, QStringLiteral(" برابر")};
    static const SliderSpec height{0, 800, 80, 0, QStringLiteral(" میلی‌متر")};
    static const SliderSpec width{0, 1000, 100, 0, QStringLiteral(" میلی‌متر")};
    switch (which) {
    case Holder::height: return height;
    case Holder::width: return width;
    default: return scale;
    }
}

// Reads the holder rather than the record, since the record may lag until the next save. Clamping
// affects just the slider position: a typed width of 1200 puts it at 1000 while the text stays
// 1200.
double PrintScreenController::sliderValue(Holder which) const
{
    const SliderSpec &spec = sliderSpec(which);
    const double fallback = which == Holder::textScale ? 1.0 : 0.0;
    const double value = readNumber(holder(which)).value_or(fallback);
    return std::clamp(value, spec.min, spec.max);
}

QString PrintScreenController::sliderLabel(Holder which, double value)
{
    const SliderSpec &spec = sliderSpec(which);
    return utils::showNumber(value, spec.decimals) + spec.suffix;
}

// Snaps a slider position to the nearest step and stores it as if it had been typed. For height,
// 347 / 10 gives 34.7, rounds to 35 and becomes 350. For the scale, 1.23 lies 7.3 steps above 0.5,
// rounds to 7 and becomes 1.2.
void PrintScreenController::slide(Holder which, double value)
{
    const SliderSpec &spec = sliderSpec(which);
    const double step = (spec.max - spec.min) / spec.divisions;
    double snapped = spec.min + std::round((std::clamp(value, spec.min, spec.max) - spec.min) / step) * step;
    // Multiplying the step back can overshoot a limit by a floating-point remainder, hence the
    // second clamp.
    snapped = std::clamp(snapped, spec.min, spec.max);
    setHolder(which, utils::showNumber(snapped, spec.decimals));
}

// Replaces the record with a fresh one and saves it at once. The holders are reset before write,
// because commitHolders would otherwise put the old name, size and scale straight into the new
// record.
void PrintScreenController::reset()
{
    timer_.stop();
    settings_ = std::make_shared<PrintSettings>();
    holders_[int(Holder::fileName)].clear();
    holders_[int(Holder::height)].clear();
    holders_[int(Holder::width)].clear();
    // The new record's text scale, not the one typed before.
    holders_[int(Holder::textScale)] = decimalText(settings_->textScale);
    write();
    emit changed();
}

// Categories and tags are filters held by the controller, not part of the record, so changing them
// notifies the screen without saving.
void PrintScreenController::setSelectedCategories(const QStringList &c)
{
    categories_ = c;
    emit changed();
}

void PrintScreenController::setSelectedTags(const QStringList &t)
{
    tags_ = t;
    emit changed();
}

// Returns a changed copy and leaves the given selection alone; the caller passes the result on if
// it wants it applied.
QStringList PrintScreenController::toggledTag(const QStringList &selected, const QString &tag)
{
    QStringList out = selected;
    if (selected.contains(tag))
        out.removeOne(tag);
    else
        out.append(tag);
    return out;
}

// Collects the distinct tags of items first, then of wares, in the order they are first met. The
// set answers the duplicate test while the list keeps that order. Closed boxes, null records and
// records without tags add nothing.
QStringList PrintScreenController::allTags()
{
    QStringList tags;
    QSet<QString> seen;
    auto add = [&](const std::optional<QStringList> &list) {
        if (!list)
            return;
        for (const QString &t : *list) {
            if (!seen.contains(t)) {
                seen.insert(t);
                tags.append(t);
            }
        }
    };
    if (YurnBoxes::isOpen(YurnBoxes::itemDb))
        for (const auto &item : YurnBoxes::getItem().values())
            if (item)
                add(item->tags);
    if (YurnBoxes::isOpen(YurnBoxes::wareDb))
        for (const auto &ware : YurnBoxes::getRawWare().values())
            if (ware)
                add(ware->tags);
    return tags;
}

// The result serves both as the text shown and as the key given to orderWares.
QString PrintScreenController::sortLabel() const
{
    return settings_->sortItem.value_or(defaultSortLabel);
}

void PrintScreenController::setSortKey(const QString &key)
{
    change([&](Fields &f) { f.sortItem = key; });
}

// Filters by tag, then sorts, then optionally reverses. An empty tag list keeps every ware. Keys
// are accepted in two forms, the plain key and the ItemTools label, and a key that matches none of
// the branches sorts by modification date.
QList<Ware> PrintScreenController::orderWares(const QList<Ware> &wares, const QString &sortKey, bool invert,
                                              const QStringList &tags)
{
    QList<Ware> list;
    list.reserve(wares.size());
    for (const Ware &w : wares)
        if (tags.isEmpty() || ItemTools::hasAnyTag(w.tags, tags))
            list.append(w);

    // Names and dates sort ascending, quantity and price descending. Quantities 5, 9, 5 become 9,
    // 5, 5, with the two fives in their original order.
    if (sortKey == QLatin1String("name") || sortKey == ItemTools::sortAlphabet)
        list = sortedBy(list, [](const Ware &w) { return ItemTools::buildSortKey(w.wareName); }, std::less<>());
    else if (sortKey == QLatin1String("quantity") || sortKey == ItemTools::sortStock)
        list = sortedBy(list, [](const Ware &w) { return w.quantity; }, std::greater<>());
    else if (sortKey == QLatin1String("price"))
        list = sortedBy(list, [](const Ware &w) { return priceAfterDiscount(w); }, std::greater<>());
    else if (sortKey == QLatin1String("createdDate") || sortKey == ItemTools::sortCreated)
        list = sortedBy(list, [](const Ware &w) { return DateTimes::micros(w.createDate); }, std::less<>());
    else if (sortKey != QLatin1String("custom")) // "custom" keeps the caller's order
        list = sortedBy(list, [](const Ware &w) { return DateTimes::micros(w.modifiedDate); }, std::less<>());
    // Reverses the finished list, so ties swap as well and the custom order is turned round too.
    if (invert)
        std::reverse(list.begin(), list.end());
    return list;
}

// Applies sort, inversion and tags, then the category filter. For a selection the categories are
// ignored, but the tag filter still holds.
QList<Ware> PrintScreenController::filteredWares() const
{
    const bool invert = AppProviders::value().invertSort();
    const QList<Ware> ordered = orderWares(wares_, sortLabel(), invert, tags_);
    if (isSelection() || categories_.isEmpty())
        return ordered;
    QList<Ware> out;
    for (const Ware &w : ordered)
        if (categories_.contains(w.category))
            out.append(w);
    return out;
}

// The PDF list. Grouping comes last and works on wares already in the chosen order; social images
// take filteredWares directly, so separateGroups does not affect them.
QList<Ware> PrintScreenController::outputWares() const
{
    QList<Ware> wares = filteredWares();
    if (settings_->separateGroups)
        wares = WareTools::sortGroups(wares);
    return wares;
}

QString PrintScreenController::bannerText() const
{
    // Counts the whole list given to the constructor, before tags narrow it.
    return QStringLiteral("انتخاب‌شده: ") + utils::showCount(wares_.size());
}

// One category is shown by name, several as a count, and none as allGroup, which matches
// filteredWares treating an empty choice as no filter.
QString PrintScreenController::selectionSummary() const
{
    if (isSelection())
        return bannerText();
    if (categories_.isEmpty())
        return allGroup;
    if (categories_.size() == 1)
        return categories_.front();
    return utils::showCount(categories_.size()) + QStringLiteral(" دسته");
}

// Gives the short line for a settings section, or no value for sections that have none.
std::optional<QString> PrintScreenController::summary(int section) const
{
    const QString dot = utils::listSeparator();
    switch (section) {
    case 0: return selectionSummary();
    case 1:
        return QStringLiteral("جهت صفحه: ")
            + (settings_->pageOrientation == QLatin1String("landscape") ? QStringLiteral("افقی") : QStringLiteral("عمودی")) + dot + QStringLiteral("اندازه برگه: ")
            + settings_->pageSize.value_or(QStringLiteral("A4"));
    case 3: return QStringLiteral("قلم چاپ: ") + settings_->pdfFont;
    case 4: {
        // Taken from the holders, so the line follows typing before the value is saved.
        const QString h = holder(Holder::height).isEmpty() ? QStringLiteral("—") : holder(Holder::height);
        const QString w = holder(Holder::width).isEmpty() ? QStringLiteral("—") : holder(Holder::width);
        return QStringLiteral("ارتفاع: ") + h + QStringLiteral(" میلی‌متر") + dot + QStringLiteral("عرض: ") + w
            + QStringLiteral(" میلی‌متر");
    }
    case 8: return QStringLiteral("خروجی/ورودی تنظیمات به‌صورت فایل زیپ");
    default: return std::nullopt;
    }
}

bool PrintScreenController::isLandscape() const
{
    // Any value other than landscape counts as portrait, here and in summary, so an unknown stored
    // value still toggles to landscape.
    return settings_->pageOrientation == QLatin1String("landscape");
}

QString PrintScreenController::orientationLabel() const
{
    return isLandscape() ? QStringLiteral("افقی") : QStringLiteral("عمودی");
}

void PrintScreenController::toggleOrientation()
{
    const bool landscape = isLandscape();
    change([&](Fields &f) { f.pageOrientation = landscape ? QStringLiteral("portrait") : QStringLiteral("landscape"); });
}

bool PrintScreenController::isCoverFit() const
{
    // A missing mode means cover, so the first toggle on a fresh record stores contain.
    return !settings_->imageFitMode || *settings_->imageFitMode == QLatin1String("cover");
}

QString PrintScreenController::imageFitLabel() const
{
    return isCoverFit() ? QStringLiteral("تصویر: کاور") : QStringLiteral("تصویر: کامل");
}

void PrintScreenController::toggleImageFit()
{
    const bool cover = isCoverFit();
    change([&](Fields &f) { f.imageFitMode = cover ? QStringLiteral("contain") : QStringLiteral("cover"); });
}

bool PrintScreenController::pageNumbersOn() const
{
    // An absent setting counts as off, and the first toggle stores true.
    return settings_->showPageNumbers.value_or(false);
}

void PrintScreenController::togglePageNumbers()
{
    const bool on = pageNumbersOn();
    change([&](Fields &f) { f.showPageNumbers = !on; });
}

// Builds the chips that fit the current print type, with their on state. The row numbers are fixed
// identifiers that toggleFieldChip looks up, so they must stay unique and keep their meaning even
// when rows in between are hidden.
QList<PrintScreenController::FieldChip> PrintScreenController::fieldChips() const
{
    // An explicit activeFields_ takes the place of the lookup in WareTools.
    const OrderedMap<QString, bool> active = activeFields_ ? *activeFields_ : WareTools::getActiveWareFields();
    auto isActive = [&](const QString &key) { return active.value(key, false); };
    const QString &type = settings_->printType;
    auto in = [&](const QStringList &group) { return group.contains(type); };
    // The second argument is the state of a chip that has no entry in the map yet: on for row
    // number and image, off for the others.
    auto shown = [&](const QString &key, bool missing) { return settings_->showMap.value(key, missing); };
    const bool imagesOnly = type == QLatin1String("imagesOnly");

    QList<FieldChip> chips;
    auto add = [&](bool when, int row, const QString &label, const QString &key, const QString &icon, bool on) {
        if (when)
            chips.append({row, label, key, icon, on});
    };
    const QString rowNumber = QStringLiteral("rowNumber");
    add(type == QLatin1String("custom") || type == QLatin1String("modernCustom"), 1, QStringLiteral("شماره ردیف"),
        rowNumber, rowNumber, shown(rowNumber, true));
    add(type == QLatin1String("modernCustom"), 2, QStringLiteral("تصویر"), QStringLiteral("image"),
        QStringLiteral("image"), shown(QStringLiteral("image"), true));
    // Rows 3 and 4 live in fields of their own rather than in showMap, which is why
    // toggleFieldChip singles them out.
    add(imagesOnly, 3, QStringLiteral("نام کالا"), QStringLiteral("imagesOnlyShowName"), QStringLiteral("name"),
        settings_->imagesOnlyShowName.value_or(true));
    add(imagesOnly, 4, QStringLiteral("قیمت"), QStringLiteral("imagesOnlyShowPrice"), QStringLiteral("price"),
        settings_->imagesOnlyShowPrice.value_or(true));
    add(imagesOnly, 5, QStringLiteral("توضیحات"), QStringLiteral("des"), QStringLiteral("des"),
        shown(QStringLiteral("des"), false));
    // One conditional chip: key names the entry in showMap, activeKey the ware field that must be
    // active, and group the print types that offer it. The two keys differ for count, which
    // depends on the field unit.
    struct Row {
        int row;
        QString label;
        QString key;
        QString activeKey;
        const QStringList *group;
    };
    // Description has an empty activeKey, so it does not depend on an active field. It shares the
    // key des with row 5, but imagesOnly is not in groupB, so both rows cannot appear together,
    // though they share one stored state.
    const QList<Row> rows = {
        {6, QStringLiteral("قیمت خرید"), QStringLiteral("cost"), QStringLiteral("cost"), &groupA},
        {7, WareTools::getSaleFieldLabel(0), QStringLiteral("sale"), QStringLiteral("sale"), &groupB},
        {8, WareTools::getSaleFieldLabel(1), QStringLiteral("sale2"), QStringLiteral("sale2"), &groupC},
        {9, WareTools::getSaleFieldLabel(2), QStringLiteral("sale3"), QStringLiteral("sale3"), &groupC},
        {10, WareTools::getSaleFieldLabel(3), QStringLiteral("sale4"), QStringLiteral("sale4"), &groupA},
        {11, WareTools::getSaleFieldLabel(4), QStringLiteral("sale5"), QStringLiteral("sale5"), &groupA},
        {12, QStringLiteral("سریال"), QStringLiteral("serial"), QStringLiteral("serial"), &groupD},
        {13, QStringLiteral("مدل"), QStringLiteral("model"), QStringLiteral("model"), &groupA},
        {14, QStringLiteral("توضیحات"), QStringLiteral("des"), QString(), &groupB},
        {15, QStringLiteral("مقدار"), QStringLiteral("count"), QStringLiteral("unit"), &groupA},
        {16, QStringLiteral("زیر واحد"), QStringLiteral("subUnit"), QStringLiteral("subUnit"), &groupA},
        {17, QStringLiteral("رنگ"), QStringLiteral("color"), QStringLiteral("color"), &groupA},
        {18, QStringLiteral("وزن"), QStringLiteral("weight"), QStringLiteral("weight"), &groupA},
        {19, QStringLiteral("اندازه"), QStringLiteral("size"), QStringLiteral("size"), &groupA},
    };
    // A row needs both its print type and its active field. With type catalog just rows 7, 12 and
    // 14 can pass; with ticket just row 12.
    for (const Row &r : rows)
        add(in(*r.group) && (r.activeKey.isEmpty() || isActive(r.activeKey)), r.row, r.label, r.key, r.key,
            shown(r.key, false));
    return chips;
}

// Flips a chip by its row number. It searches the chips currently offered, so a hidden or unknown
// row changes nothing. The new state starts from the displayed one: a row number chip without an
// entry shows as on, so its first toggle stores false.
void PrintScreenController::toggleFieldChip(int row)
{
    for (const FieldChip &chip : fieldChips()) {
        if (chip.row != row)
            continue;
        const bool next = !chip.on;
        if (row == 3)
            change([&](Fields &f) { f.imagesOnlyShowName = next; });
        else if (row == 4)
            change([&](Fields &f) { f.imagesOnlyShowPrice = next; });
        else
            change([&](Fields &f) { f.showMap.insert(chip.key, next); });
        return;
    }
}

int PrintScreenController::textDirIndex() const
{
    // A missing direction gives 1, the place of default. A stored value that is not in the list
    // gives -1.
    return int(textDirs().indexOf(settings_->pdfTextDirection.value_or(QStringLiteral("default"))));
}

void PrintScreenController::setTextDirIndex(int position)
{
    if (position < 0 || position >= textDirs().size())
        return;
    change([&](Fields &f) { f.pdfTextDirection = textDirs().at(position); });
}

void PrintScreenController::setImageFitIndex(int position)
{
    // Position 0 is cover and any other position is contain.
    change([&](Fields &f) { f.imageFitMode = position == 0 ? QStringLiteral("cover") : QStringLiteral("contain"); });
}

int PrintScreenController::imagesOnlyColumnsIndex() const
{
    // Positions count from 0 and columns from 1. Without a stored value there are two columns,
    // which is position 1; setImagesOnlyColumnsIndex adds the 1 back.
    return int(settings_->imagesOnlyColumns.value_or(2)) - 1;
}

void PrintScreenController::setImagesOnlyColumnsIndex(int position)
{
    change([&](Fields &f) { f.imagesOnlyColumns = position + 1; });
}

std::optional<std::int64_t> PrintScreenController::colour(Colour slot) const
{
    // Must come before the lookup below, since nullableColour has no member to offer for the
    // border.
    if (slot == Colour::border)
        return settings_->tableBorderColor;
    return (*settings_).*nullableColour(slot);
}

// No value clears an optional colour. The border cannot be absent, so clearing it is ignored
// without a save or a signal.
void PrintScreenController::setColour(Colour slot, std::optional<std::int64_t> argb)
{
    if (slot == Colour::border) {
        if (argb)
            change([&](Fields &f) { f.tableBorderColor = *argb; });
        return;
    }
    change([&](Fields &f) { f.*nullableColour(slot) = argb; });
}

// An index without a stored width gives empty text, which is different from a stored width of 0.
QString PrintScreenController::columnText(int index) const
{
    const auto width = settings_->columnWidths.find(index);
    return width ? decimalText(*width) : QString();
}

// Stores a column width as it is typed, with a delayed save. Blank text removes the entry, while
// text that yields no number is kept as 0.0.
void PrintScreenController::typeColumn(int index, const QString &text)
{
    changeCoalesced([&](Fields &f) {
        if (!text.trimmed().isEmpty()) {
            f.columnWidths.insert(index, readNumber(text).value_or(0.0));
            return;
        }
        // Removal works by rebuilding the map without this index; the other entries go in again in
        // the order they are read.
        OrderedMap<std::int64_t, double> kept;
        for (const auto &[key, value] : f.columnWidths)
            if (key != index)
                kept.insert(key, value);
        f.columnWidths = kept;
    });
}

QStringList PrintScreenController::outputLabels() const
{
    // The labels follow the kind of output: two social formats, or the three things that can be
    // done with a PDF.
    if (isSocial())
        return {QStringLiteral("دانلود پست"), QStringLiteral("دانلود استوری")};
    return {QStringLiteral("پی دی اف"), QStringLiteral("اشتراک‌گذاری"), QStringLiteral("پیش‌نمایش")};
}

// Gathers all that a generator needs into one value before the worker starts, so later edits on
// the screen do not reach a running job. Folders that cannot be determined become empty, except
// the output folder, which falls back to the home directory.
WareListContext PrintScreenController::makeContext()
{
    // Needed even after a flush, which does nothing when no save is pending.
    commitHolders();
    WareListContext context;
    context.settings = *settings_;
    try {
        readShop();
    } catch (const std::exception &) {
        // the record last read is printed
    }
    context.shop = shop_;
    context.imageFolder = Address::itemsImage().value_or(QString());
    context.outputFolder = Address::documentsDirectory().value_or(QDir::homePath());
    context.tempFolder = Address::uniqueTempFolder().value_or(QString());
    context.direction = direction_;
    context.today = Clock::now().date();
    // Adds pictures of categories that are not tags and have a path. The first picture for a name
    // wins, so an item category takes precedence over a raw ware category of the same name.
    auto addImages = [&](const char *boxName, const yurn::Box<Category> &box) {
        if (!YurnBoxes::isOpen(boxName))
            return;
        for (const auto &c : box.values())
            if (c && !c->isTag && c->imagePath && !c->imagePath->isEmpty() && !context.categoryImages.contains(c->name))
                context.categoryImages.insert(c->name, *c->imagePath);
    };
    // The box getters run as arguments, before addImages can test isOpen, so an exception from
    // them is caught here too. Pictures added before a failure stay.
    try {
        addImages(YurnBoxes::itemCategoriesDb, YurnBoxes::getItemCategoriesBox());
        addImages(YurnBoxes::rawCategoriesDb, YurnBoxes::getRawWareCategoriesBox());
    } catch (const std::exception &) {
        // Pictures of categories are an ornament: the document is made without them.
    }
    return context;
}

// An empty function restores the default generator, so pdfGenerator_ stays callable.
void PrintScreenController::setPdfGenerator(PdfGenerator generator)
{
    pdfGenerator_ = generator ? std::move(generator) : PdfGenerator(&WareListExport::generatePdf);
}

void PrintScreenController::setSocialGenerator(SocialGenerator generator)
{
    socialGenerator_ = generator ? std::move(generator) : SocialGenerator(&WareListExport::generateSocialImage);
}

void PrintScreenController::setBusy(bool busy)
{
    // Emits just on a real change, so listeners see alternating states.
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged(busy);
}

// Starts a PDF run and returns false only if another run is in progress. An empty list is handled
// on the spot: a warning, finished with an empty path, and true. Otherwise the result is delivered
// later through afterPdf.
bool PrintScreenController::runPdf(PdfAction action)
{
    if (busy_)
        return false;
    // A failed save is reported by write but does not stop the output, which uses the record in
    // memory.
    flush();
    const QList<Ware> wares = outputWares();
    if (wares.isEmpty()) {
        UserMessages::showSnack(parent(), noWaresText, SnackType::warning);
        emit finished(QString());
        return true;
    }
    const WareListContext context = makeContext();
    setBusy(true);
    // The watcher is reused between runs. Without this, the handler of an earlier run would fire
    // again with its old action.
    watcher_.disconnect(this);
    // Connected before setFuture, so that a job that ends quickly is not missed.
    connect(&watcher_, &QFutureWatcher<WareListOutcome>::finished, this, [this, action] {
        const WareListOutcome outcome = watcher_.result();
        // Cleared before the result is handled, so a listener of finished can start another run.
        setBusy(false);
        afterPdf(action, outcome);
    });
    // The worker receives copies and does not touch the controller's members, which may change on
    // the screen's thread meanwhile.
    PdfGenerator generator = pdfGenerator_;
    watcher_.setFuture(QtConcurrent::run([generator, context, wares] {
        try {
            return generator(context, wares);
        } catch (const std::exception &e) {
            // An exception becomes an ordinary outcome with an error and no path, which afterPdf
            // treats as a failure.
            WareListOutcome failed;
            failed.error = QString::fromUtf8(e.what());
            return failed;
        }
    }));
    return true;
}

// Reports a failure, or carries out the chosen action on the finished file. A run counts as failed
// without a path even if ok is set. finished is emitted before the action, with an empty path on
// failure.
void PrintScreenController::afterPdf(PdfAction action, const WareListOutcome &outcome)
{
    if (!outcome.ok || outcome.filePath.isEmpty()) {
        ErrorHandler::errorManger(parent(), outcome.error.isEmpty() ? outcome.failureTitle : outcome.error,
                                  {.route = QStringLiteral("PrintScreen _generatePdfFile error"),
                                   .showSnackbar = true,
                                   .title = outcome.failureTitle.isEmpty() ? pdfErrorTitle : outcome.failureTitle});
        emit finished(QString());
        return;
    }
    const QString path = outcome.filePath;
    const QStringList warnings = outcome.warnings;
    emit finished(path);
    switch (action) {
    case PdfAction::open:
        emit outputReady(path, warnings);
        PdfApi::openFile(path, parent());
        break;
    case PdfAction::preview:
        emit outputReady(path, warnings);
        emit previewRequested(path);
        break;
    case PdfAction::share: {
        // Without a folder chooser, sharing ends here with the file already made and finished
        // emitted.
        if (!folderChooser_)
            return;
        // The chooser may answer after the controller is gone; the guarded pointer turns to null
        // then and the answer is dropped. Path and warnings are captured by value for the same
        // reason.
        QPointer<PrintScreenController> self(this);
        folderChooser_([self, path, warnings](std::optional<QString> folder) {
            if (!self || !folder || folder->isEmpty())
                return;
            QString error;
            const std::optional<QString> copy = copyIntoFolder(path, *folder, &error);
            if (!copy) {
                ErrorHandler::errorManger(self->parent(), error,
                                          {.route = QStringLiteral("PrintScreen share error"),
                                           .showSnackbar = true,
                                           .title = copyFailedTitle});
                return;
            }
            UserMessages::showSnack(self->parent(), QStringLiteral("فایل در این مسیر ذخیره شد: ") + BidiText::path(*copy),
                                    SnackType::success);
            emit self->shared(*copy);
            // For sharing, outputReady carries the path of the copy and comes after the copy has
            // succeeded; cancelling the choice emits neither signal.
            emit self->outputReady(*copy, warnings);
        });
        break;
    }
    }
}

// Copies a file under its own name into a folder and returns the new path, so list.pdf put in docs
// becomes docs/list.pdf. On failure it returns no value and fills error, if one was given.
std::optional<QString> PrintScreenController::copyIntoFolder(const QString &file, const QString &folder, QString *error)
{
    const QString target = QDir(folder).filePath(QFileInfo(file).fileName());
    // Choosing the folder the file already lies in counts as success without writing it over
    // itself.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        return target;
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = source.readAll();
    try {
        PdfApi::writeFile(target, bytes); // the old copy stays until the new one is whole
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    return target;
}

// Runs like runPdf, with the same busy rule and return values, but passes a format and leaves the
// wares ungrouped.
bool PrintScreenController::runSocial(SocialFormat format)
{
    if (busy_)
        return false;
    flush();
    const QList<Ware> wares = filteredWares();
    if (wares.isEmpty()) {
        UserMessages::showSnack(parent(), noWaresText, SnackType::warning);
        emit finished(QString());
        return true;
    }
    const WareListContext context = makeContext();
    setBusy(true);
    // Drops the handler of the previous run, which may have been a PDF run, since both kinds share
    // the watcher.
    watcher_.disconnect(this);
    connect(&watcher_, &QFutureWatcher<WareListOutcome>::finished, this, [this] {
        const WareListOutcome outcome = watcher_.result();
        setBusy(false);
        afterSocial(outcome);
    });
    SocialGenerator generator = socialGenerator_;
    watcher_.setFuture(QtConcurrent::run([generator, context, wares, format] {
        try {
            return generator(context, wares, format);
        } catch (const std::exception &e) {
            WareListOutcome failed;
            failed.error = QString::fromUtf8(e.what());
            return failed;
        }
    }));
    return true;
}

// Unlike a PDF, a finished image has no choice of action: it is announced and opened. A failure
// shows a message of its own besides the error report.
void PrintScreenController::afterSocial(const WareListOutcome &outcome)
{
    if (!outcome.ok || outcome.filePath.isEmpty()) {
        ErrorHandler::errorManger(parent(), outcome.error.isEmpty() ? outcome.failureTitle : outcome.error,
                                  {.route = QStringLiteral("PrintScreen _generateSocialFile error"),
                                   .showSnackbar = true,
                                   .title = pdfErrorTitle});
        UserMessages::showSnack(parent(), socialFailedText, SnackType::error);
        emit finished(QString());
        return;
    }
    emit finished(outcome.filePath);
    emit outputReady(outcome.filePath, outcome.warnings);
    PdfApi::openFile(outcome.filePath, parent());
}

// Writes the archive to a temporary folder first and asks for a destination once it exists, so a
// failed export does not bother the user with a folder choice.
void PrintScreenController::exportSettingsZip()
{
    flush();
    // Covers the case where flush found nothing pending and so did not copy the holders.
    commitHolders();
    const std::optional<QString> passing = Address::uniqueTempFolder();
    const QString archive = passing ? QDir(*passing).filePath(PrintSettingsArchive::archiveName) : QString();
    try {
        // Thrown inside the try so that a missing temporary folder is reported the same way as a
        // failed export.
        if (!passing)
            throw PrintSettingsArchive::Error(QStringLiteral("پوشه موقت برنامه ساخته نشد"));
        PrintSettingsArchive::exportTo(*settings_, archive);
    } catch (const PrintSettingsArchive::Error &e) {
        ErrorHandler::errorManger(parent(), e.message(),
                                  {.route = QStringLiteral("PrintScreen _exportSettingsZip error"),
                                   .showSnackbar = true,
                                   .title = PrintSettingsArchive::exportFailedTitle()});
        return;
    }
    if (!folderChooser_)
        return;
    QPointer<PrintScreenController> self(this);
    folderChooser_([self, archive](std::optional<QString> folder) {
        if (!self || !folder || folder->isEmpty())
            return;
        QString error;
        if (!copyIntoFolder(archive, *folder, &error)) {
            ErrorHandler::errorManger(self->parent(), error,
                                      {.route = QStringLiteral("PrintScreen _exportSettingsZip error"),
                                       .showSnackbar = true,
                                       .title = PrintSettingsArchive::exportFailedTitle()});
            return;
        }
        UserMessages::showSnack(self->parent(), PrintSettingsArchive::exportedText(), SnackType::success);
    });
}

void PrintScreenController::importSettingsZip()
{
    if (!zipPicker_)
        return;
    QPointer<PrintScreenController> self(this);
    // A cancelled choice, given as no path or an empty one, leaves the settings as they are.
    zipPicker_([self](std::optional<QString> path) {
        if (self && path && !path->isEmpty())
            self->importSettingsFrom(*path);
    });
}

// Replaces the whole record with the one from the archive. The import goes into a separate object
// first, so the current settings stay untouched if it fails.
void PrintScreenController::importSettingsFrom(const QString &zipPath)
{
    const QString documents = Address::documentsDirectory().value_or(QDir::homePath());
    const QString images = QDir(documents).filePath(PrintSettingsArchive::imagesFolderName);
    PrintSettingsFields imported;
    try {
        imported = PrintSettingsArchive::importFrom(zipPath, images, Clock::now().toMSecsSinceEpoch());
    } catch (const PrintSettingsArchive::Error &e) {
        // A file that is not a valid archive is the user's choice to correct, so it gets a warning
        // instead of an error report.
        if (e.message() == PrintSettingsArchive::invalidArchiveText()) {
            UserMessages::showSnack(parent(), e.message(), SnackType::warning);
            return;
        }
        ErrorHandler::errorManger(parent(), e.message(),
                                  {.route = QStringLiteral("PrintScreen _importSettingsZip error"),
                                   .showSnackbar = true,
                                   .title = PrintSettingsArchive::importFailedTitle()});
        return;
    }
    // Drops the delayed save of the old record, whose unsaved edits are being replaced.
    timer_.stop();
    auto record = std::make_shared<PrintSettings>();
    // Assigns just the base part, so whatever the record holds beyond these fields starts fresh.
    static_cast<PrintSettingsFields &>(*record) = imported;
    settings_ = record;
    // Must precede write, which would otherwise copy the old scale, name, height and width over
    // the imported ones.
    syncHolders();
    // If saving fails, the imported settings still apply in memory; write has reported the error,
    // so the success message is left out.
    const std::optional<QString> failed = write();
    emit changed();
    if (!failed)
        UserMessages::showSnack(parent(), PrintSettingsArchive::importedText(), SnackType::success);
}
