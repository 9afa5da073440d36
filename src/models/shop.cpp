/*
 * Chooses the label shown for a sale price level and stores the shop record as numbered binary
 * fields. The adapter's write and read must agree on the number and kind of every field, as the
 * numbers are what ties a stored value to its member. New settings therefore need a number of
 * their own, a line in both methods and a higher field count.
 */
#include "models/shop.h"

// Takes the shop's own label first, then the built-in text. With level 3 and no saleLabel3,
// labels[2] is none and digits[1] gives the Persian digit three after the common prefix. A level
// outside 1 to 5 gives a null QString.
QString Shop::saleLabel(int level) const
{
    // Pointers to the members avoid copying five optional texts on every call.
    const std::optional<QString> *labels[] = {&saleLabel1, &saleLabel2, &saleLabel3, &saleLabel4,
                                              &saleLabel5};
    // This check must come before the lookup, since level - 1 indexes an array of five.
    if (level < 1 || level > 5)
        return QString();
    const std::optional<QString> &own = *labels[level - 1];
    // A label that is set but empty counts as not set, so clearing the text brings the built-in
    // label back.
    if (own && !own->isEmpty())
        return *own;
    if (level == 1)
        return QStringLiteral("قیمت فروش اصلی");
    // The digits start at level 2, because level 1 has returned its own wording above; hence the
    // index level - 2, from 0 to 3.
    static const char *const digits[] = {"۲", "۳", "۴", "۵"};
    return QStringLiteral("قیمت فروش ") + QString::fromUtf8(digits[level - 2]);
}

using FieldValues::of;

// 46 fields in ascending number; 21 and 26 do not occur.
void ShopAdapter::write(yurn::BinaryWriter &writer, const Shop &x)
{
    // Numbers 0 to 47 make 48 places, less the two unused ones: 46. Were the count lower than the
    // fields written, the reader would stop early and leave bytes behind; were it higher, it would
    // take the bytes that follow as fields.
    FieldWriter w(writer, 46);
    w.field(0, of(x.shopName));
    w.field(1, of(x.address));
    w.field(2, of(x.phoneNumber));
    w.field(3, of(x.phoneNumber2));
    w.field(4, of(x.description));
    w.field(5, of(x.logoImage));
    w.field(6, of(x.signatureImage));
    w.field(7, of(x.stampImage));
    w.field(8, of(x.shopCode));
    w.field(9, of(x.currency));
    w.field(10, of(x.preDiscount));
    w.field(11, of(x.reservedNumber));
    w.field(12, of(x.printer));
    w.field(13, of(x.printer2));
    w.field(14, of(x.printerIp));
    w.field(15, of(x.printerIp2));
    w.field(16, of(x.printFrame));
    w.field(17, of(x.reservedText17));
    w.field(18, of(x.fontFamily));
    w.field(19, of(embeddedUser(x.activeUser)));
    // The user goes through embeddedUser before it is wrapped, then is written as a nested record
    // by its own adapter, or as null when there is none.
    w.field(20, of(x.appType));
    w.field(22, of(x.serverPort));
    w.field(23, of(x.serverIp));
    w.field(24, of(x.subnet));
    w.field(25, of(x.backupDirectory));
    w.field(27, of(x.descriptionList));
    w.field(28, of(x.backupOnExit));
    w.field(29, of(x.userTypes));
    w.field(30, of(x.reservedDate30));
    w.field(31, of(x.reservedText31));
    w.field(32, of(x.useAlternativeCurrency));
    w.field(33, of(x.reservedNumber33));
    w.field(34, of(x.reservedNumber34));
    w.field(35, of(x.reservedText35));
    w.field(36, of(x.listViewMode));
    w.field(37, of(x.reservedText37));
    w.field(38, of(x.reservedText38));
    w.field(39, of(x.reservedText39));
    w.field(40, of(x.useIpPrinting));
    w.field(41, of(x.currencyRates));
    w.field(42, of(x.saleLabel1));
    w.field(43, of(x.saleLabel2));
    w.field(44, of(x.saleLabel3));
    w.field(45, of(x.saleLabel4));
    w.field(46, of(x.saleLabel5));
    w.field(47, of(x.itemFieldVisibility));
}

// Numbers 0 to 4 and 8 to 11 are required and raise RecordTypeError when absent or null. The
// others are optional, and an absent one overwrites the default from ShopFields with none: a
// record without field 14 leaves printerIp empty, and one without 27 leaves descriptionList none
// instead of an empty list.
std::shared_ptr<Shop> ShopAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<Shop>();
    x->shopName = r.text(0);
    x->address = r.text(1);
    x->phoneNumber = r.text(2);
    x->phoneNumber2 = r.text(3);
    x->description = r.text(4);
    x->logoImage = r.optText(5);
    x->signatureImage = r.optText(6);
    x->stampImage = r.optText(7);
    x->shopCode = r.text(8);
    x->currency = r.text(9);
    // number() accepts an integer as well as a floating-point value, whereas integer() on the next
    // field refuses a floating-point one.
    x->preDiscount = r.number(10);
    x->reservedNumber = r.integer(11);
    x->printer = r.optVariantMap(12);
    x->printer2 = r.optVariantMap(13);
    x->printerIp = r.optText(14);
    x->printerIp2 = r.optText(15);
    x->printFrame = r.optText(16);
    x->reservedText17 = r.optText(17);
    x->fontFamily = r.optText(18);
    // The user is moved out of the reader's table when nothing else holds it, so field 19 must be
    // asked for once.
    x->activeUser = r.optRecord<User>(19);
    x->appType = r.optText(20);
    x->serverPort = r.optInteger(22);
    x->serverIp = r.optText(23);
    x->subnet = r.optText(24);
    x->backupDirectory = r.optText(25);
    x->descriptionList = r.optMapList(27);
    x->backupOnExit = r.optFlag(28);
    x->userTypes = r.optMapList(29);
    x->reservedDate30 = r.optDate(30);
    x->reservedText31 = r.optText(31);
    x->useAlternativeCurrency = r.optFlag(32);
    x->reservedNumber33 = r.optInteger(33);
    x->reservedNumber34 = r.optInteger(34);
    x->reservedText35 = r.optText(35);
    x->listViewMode = r.optText(36);
    x->reservedText37 = r.optText(37);
    x->reservedText38 = r.optText(38);
    x->reservedText39 = r.optText(39);
    x->useIpPrinting = r.optFlag(40);
    x->currencyRates = r.optTextToNumber(41);
    x->saleLabel1 = r.optText(42);
    x->saleLabel2 = r.optText(43);
    x->saleLabel3 = r.optText(44);
    x->saleLabel4 = r.optText(45);
    x->saleLabel5 = r.optText(46);
    x->itemFieldVisibility = r.optTextToBool(47);
    return x;
}
