#pragma once

#include <QString>
#include <optional>

#include "box/box.h"
#include "models/json_fields.h"
#include "models/ordered_map.h"
#include "models/stored_record.h"

struct PrintSettingsFields
{
    OrderedMap<QString, bool> showMap; // which ware fields the templates print
    bool showHeader = true;
    bool showFooter = true;
    bool separateGroups = true;
    QString printType = QStringLiteral("custom");
    QString pageOrientation = QStringLiteral("portrait");
    QString pdfFont = QStringLiteral("mitra");
    double textScale = 1.0;
    bool headerTextBright = false;
    std::int64_t tableBorderColor = 0xFF000000; // ARGB
    std::optional<std::int64_t> tableBackgroundColor;
    std::optional<QString> backgroundImagePath;
    bool useBrightText = false;
    std::optional<QString> headerImagePath;
    OrderedMap<std::int64_t, double> columnWidths; // by column index
    std::optional<QString> sortItem;
    std::optional<QString> watermarkImagePath;
    std::optional<std::int64_t> alternateRowColor = 0xFFD0DEFF;
    std::optional<bool> showCurrentDate = true;
    std::optional<bool> showHeaderBorder = true;
    std::optional<QString> fileName;
    std::optional<QString> coverPagePath;
    std::optional<bool> separatePagesForGroups = false;
    std::optional<QString> pageSize; // "A4", "A5" or "A3"; none means A4
    std::optional<double> containerWidth;
    std::optional<double> containerHeight;
    std::optional<bool> isCircle = false;
    std::optional<std::int64_t> itemBackgroundColor;
    std::optional<bool> reservedFlag28 = true; // stored and read back only
    std::optional<QString> pdfTextDirection;
    std::optional<bool> showPageNumbers = false;
    std::optional<QString> imageFitMode = QStringLiteral("cover");
    std::optional<bool> imagesOnlyShowName = true;
    std::optional<bool> imagesOnlyShowPrice = true;
    std::optional<std::int64_t> imagesOnlyColumns = 2;
    std::optional<double> margin; // points; none means 10
    bool showAlternativeCurrency = false;
    QString alternativeCurrencyMode = QStringLiteral("alongside");
    std::optional<bool> showCategoryImage = false;
    bool operator==(const PrintSettingsFields &) const = default;
};

// The settings of the ware-list documents: one record under the key "settings" of
// "print_settings_db".
class PrintSettings : public StoredRecord<PrintSettingsFields>
{
public:
    static inline const QString storageKey = QStringLiteral("settings");

    PrintSettings();

    // The fields shown by default: only the main sale price and the image.
    static OrderedMap<QString, bool> defaultShowMap();
    // A map without a "color" entry is replaced whole by the default map.
    static OrderedMap<QString, bool> normalizedShowMap(const std::optional<OrderedMap<QString, bool>> &map);

    // The stored record of the box, or a new default record (nothing is stored then).
    static std::shared_ptr<PrintSettings> loadOrDefault(const yurn::Box<PrintSettings> &box);
    // Puts the record under "settings", replacing the stored one.
    static void save(yurn::Box<PrintSettings> &box, const std::shared_ptr<PrintSettings> &settings);

    // JSON form, keys the field names (the unnamed field 28 has none).
    JsonMap toJson() const;
    static PrintSettings fromJson(const JsonMap &map);
};

#include "models/record_adapter.h"

class PrintSettingsAdapter : public RecordAdapter<PrintSettings, 101>
{
public:
    std::shared_ptr<PrintSettings> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const PrintSettings &s) override;
};
