#include "models/print_settings.h"

using namespace JsonFields;

PrintSettings::PrintSettings() { showMap = defaultShowMap(); }

std::shared_ptr<PrintSettings> PrintSettings::loadOrDefault(const yurn::Box<PrintSettings> &box)
{
    if (std::shared_ptr<PrintSettings> stored = box.get(yurn::Key(storageKey.toStdString())))
        return stored;
    return std::make_shared<PrintSettings>();
}

void PrintSettings::save(yurn::Box<PrintSettings> &box, const std::shared_ptr<PrintSettings> &settings)
{
    box.put(yurn::Key(storageKey.toStdString()), settings);
}

OrderedMap<QString, bool> PrintSettings::defaultShowMap()
{
    return {{QStringLiteral("des"), false},    {QStringLiteral("cost"), false},
            {QStringLiteral("sale"), true},    {QStringLiteral("sale2"), false},
            {QStringLiteral("sale3"), false},  {QStringLiteral("sale4"), false},
            {QStringLiteral("sale5"), false},  {QStringLiteral("count"), false},
            {QStringLiteral("subUnit"), false}, {QStringLiteral("serial"), false},
            {QStringLiteral("model"), false},  {QStringLiteral("color"), false},
            {QStringLiteral("weight"), false}, {QStringLiteral("size"), false},
            {QStringLiteral("image"), true}};
}

OrderedMap<QString, bool>
PrintSettings::normalizedShowMap(const std::optional<OrderedMap<QString, bool>> &map)
{
    if (!map || !map->contains(QStringLiteral("color")))
        return defaultShowMap();
    return *map;
}

namespace {

JsonMap color(const std::optional<std::int64_t> &value) { return integer(value); }

std::optional<OrderedMap<QString, bool>> showMapOf(const JsonMap &map)
{
    const JsonMap *value = find(map, "showMap");
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        throw RecordTypeError("expected a map under \"showMap\"");
    OrderedMap<QString, bool> result;
    for (auto it = value->begin(); it != value->end(); ++it) {
        if (!it.value().is_boolean())
            throw RecordTypeError("expected true or false in \"showMap\"");
        result.insert(QString::fromStdString(it.key()), it.value().get<bool>());
    }
    return result;
}

OrderedMap<std::int64_t, double> columnWidthsOf(const JsonMap &map)
{
    OrderedMap<std::int64_t, double> result;
    const JsonMap *value = find(map, "columnWidths");
    if (!value)
        return result;
    if (!value->is_object())
        throw RecordTypeError("expected a map under \"columnWidths\"");
    for (auto it = value->begin(); it != value->end(); ++it) {
        bool ok = false;
        const qlonglong index = QString::fromStdString(it.key()).toLongLong(&ok, 10);
        if (!ok)
            throw RecordFormatError("a column index that is not a number: " + it.key());
        if (!it.value().is_number())
            throw RecordTypeError("expected numbers in \"columnWidths\"");
        result.insert(index, it.value().get<double>());
    }
    return result;
}

} // namespace

JsonMap PrintSettings::toJson() const
{
    JsonMap m = JsonMap::object();
    JsonMap shown = JsonMap::object();
    for (const auto &[key, value] : showMap)
        shown[key.toStdString()] = value;
    m["showMap"] = shown;
    m["showHeader"] = showHeader;
    m["showFooter"] = showFooter;
    m["separateGroups"] = separateGroups;
    m["printType"] = text(printType);
    m["pageOrientation"] = text(pageOrientation);
    m["pdfFont"] = text(pdfFont);
    m["textScale"] = number(textScale);
    m["headerTextBright"] = headerTextBright;
    m["tableBorderColor"] = integer(tableBorderColor);
    m["tableBackgroundColor"] = color(tableBackgroundColor);
    m["backgroundImagePath"] = text(backgroundImagePath);
    m["useBrightText"] = useBrightText;
    m["headerImagePath"] = text(headerImagePath);
    JsonMap widths = JsonMap::object();
    for (const auto &[index, width] : columnWidths)
        widths[std::to_string(index)] = width;
    m["columnWidths"] = widths;
    m["sortItem"] = text(sortItem);
    m["watermarkImagePath"] = text(watermarkImagePath);
    m["alternateRowColor"] = color(alternateRowColor);
    m["showCurrentDate"] = flag(showCurrentDate);
    m["showHeaderBorder"] = flag(showHeaderBorder);
    m["fileName"] = text(fileName);
    m["coverPagePath"] = text(coverPagePath);
    m["separatePagesForGroups"] = flag(separatePagesForGroups);
    m["pageSize"] = text(pageSize);
    m["containerWidth"] = number(containerWidth);
    m["containerHeight"] = number(containerHeight);
    m["isCircle"] = flag(isCircle);
    m["itemBackgroundColor"] = color(itemBackgroundColor);
    m["pdfTextDirection"] = text(pdfTextDirection);
    m["showPageNumbers"] = flag(showPageNumbers);
    m["imageFitMode"] = text(imageFitMode);
    m["imagesOnlyShowName"] = flag(imagesOnlyShowName);
    m["imagesOnlyShowPrice"] = flag(imagesOnlyShowPrice);
    m["imagesOnlyColumns"] = integer(imagesOnlyColumns);
    m["margin"] = number(margin);
    m["showAlternativeCurrency"] = showAlternativeCurrency;
    m["alternativeCurrencyMode"] = text(alternativeCurrencyMode);
    m["showCategoryImage"] = flag(showCategoryImage);
    return m;
}

PrintSettings PrintSettings::fromJson(const JsonMap &map)
{
    PrintSettings s;
    s.showMap = normalizedShowMap(showMapOf(map));
    s.showHeader = boolOr(map, "showHeader", true);
    s.showFooter = boolOr(map, "showFooter", true);
    s.separateGroups = boolOr(map, "separateGroups", true);
    s.printType = textOr(map, "printType", QStringLiteral("custom"));
    s.pageOrientation = textOr(map, "pageOrientation", QStringLiteral("portrait"));
    s.pdfFont = textOr(map, "pdfFont", QStringLiteral("mitra"));
    s.textScale = numberOr(map, "textScale", 1.0);
    s.headerTextBright = boolOr(map, "headerTextBright", false);
    s.useBrightText = boolOr(map, "useBrightText", false);
    s.tableBorderColor = integerOr(map, "tableBorderColor", 0xFF000000);
    s.tableBackgroundColor = optInteger(map, "tableBackgroundColor");
    s.itemBackgroundColor = optInteger(map, "itemBackgroundColor");
    s.backgroundImagePath = optText(map, "backgroundImagePath");
    s.headerImagePath = optText(map, "headerImagePath");
    s.sortItem = optText(map, "sortItem");
    s.watermarkImagePath = optText(map, "watermarkImagePath");
    s.fileName = optText(map, "fileName");
    s.coverPagePath = optText(map, "coverPagePath");
    s.pageSize = optText(map, "pageSize");
    s.pdfTextDirection = optText(map, "pdfTextDirection");
    s.columnWidths = columnWidthsOf(map);
    s.alternateRowColor = integerOr(map, "alternateRowColor", 0xFFD0DEFF);
    s.showCurrentDate = boolOr(map, "showCurrentDate", true);
    s.showHeaderBorder = boolOr(map, "showHeaderBorder", true);
    s.separatePagesForGroups = boolOr(map, "separatePagesForGroups", false);
    s.isCircle = boolOr(map, "isCircle", false);
    s.showPageNumbers = boolOr(map, "showPageNumbers", false);
    s.showAlternativeCurrency = boolOr(map, "showAlternativeCurrency", false);
    s.showCategoryImage = boolOr(map, "showCategoryImage", false);
    s.containerWidth = optNumber(map, "containerWidth");
    s.containerHeight = optNumber(map, "containerHeight");
    s.imageFitMode = textOr(map, "imageFitMode", QStringLiteral("cover"));
    s.imagesOnlyShowName = boolOr(map, "imagesOnlyShowName", true);
    s.imagesOnlyShowPrice = boolOr(map, "imagesOnlyShowPrice", true);
    s.imagesOnlyColumns = integerOr(map, "imagesOnlyColumns", 2);
    s.margin = numberOr(map, "margin", 10);
    s.alternativeCurrencyMode = textOr(map, "alternativeCurrencyMode", QStringLiteral("alongside"));
    s.reservedFlag28 = true;
    return s;
}

using FieldValues::of;

// 39 fields; the numbers 30 and 33 do not occur.
void PrintSettingsAdapter::write(yurn::BinaryWriter &writer, const PrintSettings &x)
{
    FieldWriter w(writer, 39);
    w.field(0, of(x.showMap));
    w.field(1, of(x.showHeader));
    w.field(2, of(x.showFooter));
    w.field(3, of(x.separateGroups));
    w.field(4, of(x.printType));
    w.field(5, of(x.pageOrientation));
    w.field(6, of(x.pdfFont));
    w.field(7, of(x.textScale));
    w.field(8, of(x.headerTextBright));
    w.field(9, of(x.tableBorderColor));
    w.field(10, of(x.tableBackgroundColor));
    w.field(11, of(x.backgroundImagePath));
    w.field(12, of(x.useBrightText));
    w.field(13, of(x.headerImagePath));
    w.field(14, of(x.columnWidths));
    w.field(15, of(x.sortItem));
    w.field(16, of(x.watermarkImagePath));
    w.field(17, of(x.alternateRowColor));
    w.field(18, of(x.showCurrentDate));
    w.field(19, of(x.showHeaderBorder));
    w.field(20, of(x.fileName));
    w.field(21, of(x.coverPagePath));
    w.field(22, of(x.separatePagesForGroups));
    w.field(23, of(x.pageSize));
    w.field(24, of(x.containerWidth));
    w.field(25, of(x.containerHeight));
    w.field(26, of(x.isCircle));
    w.field(27, of(x.itemBackgroundColor));
    w.field(28, of(x.reservedFlag28));
    w.field(29, of(x.pdfTextDirection));
    w.field(31, of(x.showPageNumbers));
    w.field(32, of(x.imageFitMode));
    w.field(34, of(x.imagesOnlyShowName));
    w.field(35, of(x.imagesOnlyShowPrice));
    w.field(36, of(x.imagesOnlyColumns));
    w.field(37, of(x.margin));
    w.field(38, of(x.showAlternativeCurrency));
    w.field(39, of(x.alternativeCurrencyMode));
    w.field(40, of(x.showCategoryImage));
}

// Fields 1 to 9 and 12 are required; a missing optional field stays without a value
// (the constructor's defaults are not applied), but for the normalised ones.
std::shared_ptr<PrintSettings> PrintSettingsAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<PrintSettings>();
    x->showMap = PrintSettings::normalizedShowMap(r.optTextToBool(0));
    x->showHeader = r.flag(1);
    x->showFooter = r.flag(2);
    x->separateGroups = r.flag(3);
    x->printType = r.text(4);
    x->pageOrientation = r.text(5);
    x->pdfFont = r.text(6);
    x->textScale = r.number(7);
    x->headerTextBright = r.flag(8);
    x->tableBorderColor = r.integer(9);
    x->tableBackgroundColor = r.optInteger(10);
    x->backgroundImagePath = r.optText(11);
    x->useBrightText = r.flag(12);
    x->headerImagePath = r.optText(13);
    x->columnWidths = r.optIntToNumber(14).value_or(OrderedMap<std::int64_t, double>());
    x->sortItem = r.optText(15);
    x->watermarkImagePath = r.optText(16);
    x->alternateRowColor = r.optInteger(17);
    x->showCurrentDate = r.optFlag(18);
    x->showHeaderBorder = r.optFlag(19);
    x->fileName = r.optText(20);
    x->coverPagePath = r.optText(21);
    x->separatePagesForGroups = r.optFlag(22);
    x->pageSize = r.optText(23);
    x->containerWidth = r.optNumber(24);
    x->containerHeight = r.optNumber(25);
    x->isCircle = r.optFlag(26);
    x->itemBackgroundColor = r.optInteger(27);
    x->reservedFlag28 = r.optFlag(28);
    x->pdfTextDirection = r.optText(29);
    x->showPageNumbers = r.optFlag(31);
    x->imageFitMode = r.optText(32);
    x->imagesOnlyShowName = r.optFlag(34);
    x->imagesOnlyShowPrice = r.optFlag(35);
    x->imagesOnlyColumns = r.optInteger(36);
    x->margin = r.optNumber(37);
    x->showAlternativeCurrency = r.optFlag(38).value_or(false);
    x->alternativeCurrencyMode = r.optText(39).value_or(QStringLiteral("alongside"));
    x->showCategoryImage = r.optFlag(40);
    return x;
}
