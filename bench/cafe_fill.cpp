/*
 * Builds a cafe's two years of trade from a fixed seed and writes it into the open boxes. fillCafe
 * works in stages that feed each other: the visits fix the last minute, raw wares go into the
 * menu's recipes, and menu and customers go into orders and bills. Wares and menu items keep a
 * version for each raise of prices, so that an order or bill takes the one in force at its own
 * moment. The stages share a seeded Dice, whose sequence of draws decides the store, and a
 * FillClock, which has to be set before a record is built.
 */
#include "cafe_fill.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/time/clock.h"
#include "constants/utils.h"
#include "models/bill.h"
#include "models/item.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/raw_ware.h"
#include "models/record_id.h"
#include "models/user.h"
#include "screens/bill_screen/services/bill_editor_state.h"
#include "screens/bill_screen/services/bill_lines.h"
#include "screens/customer_screen/services/customer_tools.h"
#include "screens/items_screen/services/record_form.h"
#include "screens/orders_screen/services/line_draft.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/orders_screen/services/payment_draft.h"
#include "screens/other_expenses_screen/services/expense_tools.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace BenchStore {

namespace {

constexpr int kMenu = 500;
// 25 materials in 8 grades; makeWares and the recipe loop in makeMenu index by that layout.
constexpr int kWares = 200;
constexpr int kDays = 730;          // the two years
constexpr double kDailyOrders = 68.5; // 50,000 orders over the two years
// Compounds from era to era: by the fourth, prices stand at 1.18 cubed, about 1.64 times the
// start.
constexpr double kRaise = 1.18;     // the prices raised every six months
constexpr int kEraDays = 182;

QString u8(const char *text) { return QString::fromUtf8(text); }

// A seeded generator: the same store on every fill.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next()
    {
        // splitmix64
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits scaled by 2^-53: from 0 up to, but not including, 1, which weighted and the
    // rank of a menu item rely on.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // An empty range gives 0 and uses up no draw, so whether n is positive also shifts the numbers
    // that follow.
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    bool chance(double p) { return unit() < p; }
    double between(double low, double high) { return low + (high - low) * unit(); }
    // An index by weights.
    int weighted(std::initializer_list<double> weights)
    {
        // Weights need not add up to 100. With {55, 30, 12, 3} a point at 60 passes the first
        // weight, leaves 5, and falls into the second: index 1.
        double total = 0;
        for (double w : weights)
            total += w;
        double at = unit() * total;
        int i = 0;
        for (double w : weights) {
            if (at < w)
                return i;
            at -= w;
            ++i;
        }
        // Reached when rounding in the subtractions leaves the point just past the last weight.
        return int(weights.size()) - 1;
    }

private:
    std::uint64_t state_;
};

// Never gives less than one step: 123,456 by 10,000 is 120,000, while 3,000 by 10,000 would be 0
// and becomes 10,000. Prices and part payments therefore stay above zero.
double roundTo(double value, double step) { return std::max(step, std::round(value / step) * step); }
// Whole figures without an exponent, because the forms take amounts as typed text.
QString figure(double value) { return QString::number(value, 'f', 0); }

// The fill's clock: the program's Clock and its record ids follow it, so that every
// record is dated and numbered as when a person saved it.
class FillClock {
public:
    // Clock and the record id source are shared by the whole program, so one FillClock at a time
    // may exist. Both functions hold `this`; the object has to stay where it is until the
    // destructor takes them out again.
    FillClock()
    {
        Clock::setSource([this] { return now_; });
        setRecordIdSource([this] { return nextId(); });
    }
    ~FillClock()
    {
        Clock::reset();
        setRecordIdSource({});
    }
    // A copy would reset the program's clock when destroyed, while the first object was still in
    // use.
    FillClock(const FillClock &) = delete;
    FillClock &operator=(const FillClock &) = delete;

    // Minutes from the start of the two years (8:00 on the first day of the year).
    void setMinutes(std::int64_t minutes)
    {
        // Negative minutes are allowed and give moments before the opening: wares, menu items and
        // suppliers are saved there. Both forms of the time are set together, so now() and at()
        // agree.
        micros_ = start() + minutes * 60 * 1000000;
        now_ = QDateTime::fromMSecsSinceEpoch(micros_ / 1000);
    }
    QDateTime now() const { return now_; }
    DateTime at() const { return DateTimes::fromMicros(micros_); }

    static std::int64_t start()
    {
        // Worked out once, so that later calls share one origin even though it is a local time.
        static const std::int64_t s = DateTimes::micros(DateTimes::local(2023, 3, 21));
        return s;
    }

private:
    // A time-based id as the system's generator gives one, of the fill's moment.
    QString nextId()
    {
        // Ticks of 100 nanoseconds, as a time-based id counts them; ten to the microsecond.
        const std::uint64_t t = std::uint64_t(micros_) * 10 + 0x01B21DD213814000ull;
        const std::uint64_t seq = ++sequence_;
        // The clock stands still between calls of setMinutes, so the sequence alone keeps ids of
        // one moment apart. Its low 14 bits fill the clock field and the rest moves into the last
        // group: number 16,384 gives 0 there and 1 in the last group. 0x1000 and 0x8000 mark the
        // version and the variant.
        return QString::asprintf("%08x-%04x-%04x-%04x-%012llx", unsigned(t & 0xffffffffu), unsigned((t >> 32) & 0xffff),
                                 unsigned(((t >> 48) & 0x0fff) | 0x1000), unsigned(0x8000 | (seq & 0x3fff)),
                                 static_cast<unsigned long long>(0x020000000000ull | (seq >> 14)));
    }

    std::int64_t micros_ = 0;
    QDateTime now_;
    std::uint64_t sequence_ = 0;
};

template <class R>
void putAll(yurn::Box<R> box, const std::vector<std::shared_ptr<R>> &records, const std::function<QString(const R &)> &key)
{
    // The same thousand at a time as in the plain fill, but over finished records; an empty vector
    // writes nothing.
    std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> batch;
    for (std::size_t i = 0; i < records.size(); ++i) {
        batch.emplace_back(yurn::Key(key(*records[i]).toStdString()), records[i]);
        if (batch.size() == 1000 || i + 1 == records.size()) {
            box.putAll(batch);
            batch.clear();
        }
    }
}

// ---- the schedule

struct Visit {
    std::int64_t minute; // from the start
    // Equals minute / 1440; kept apart for the choices by weekday and by tax year.
    int day;
};

// About 70 orders a day, more at the week's end and on a growing trade, at the hours a
// cafe has them; `count` in all, in time order.
std::vector<Visit> orderTimes(int count, Dice &dice)
{
    // Saturday first: the week's days from the first day of the year (a Tuesday).
    static const double weekday[7] = {0.9, 0.85, 0.85, 0.9, 0.95, 1.2, 1.35};
    // One weight for each hour from 8 to 23; their sum is taken below, so a changed weight needs
    // no other edit.
    static const double hours[16] = {0.5, 0.7, 0.8, 0.9, 1.1, 1.1, 0.9, 0.9, 1.1, 1.3, 1.5, 1.6, 1.6, 1.4, 1.0, 0.4};
    double hourTotal = 0;
    for (double h : hours)
        hourTotal += h;
    std::vector<Visit> out;
    out.reserve(std::size_t(count));
    // Runs until `count` is reached, not for a fixed number of days: a smaller store is a shorter
    // stretch of time at the same daily trade, not a thinner one.
    for (int day = 0; int(out.size()) < count; ++day) {
        // From 0.8 on the first day to 1.2 after two years, and level from then on.
        const double growth = 0.8 + 0.4 * std::min(day, kDays) / double(kDays);
        // Day 0 reads index 3, the Tuesday: 68.5 * 0.9 * 0.8 is about 49 orders, give or take 15
        // percent. At least one a day keeps the outer loop moving.
        const int n = std::max(1, int(std::lround(kDailyOrders * weekday[(day + 3) % 7] * growth * dice.between(0.85, 1.15))));
        std::vector<std::int64_t> minutes;
        // The second condition cuts the last day short once the total is reached.
        for (int k = 0; k < n && int(out.size() + minutes.size()) < count; ++k) {
            // The same walk as Dice::weighted, over an array; the bound of 15 keeps the index
            // inside it if rounding leaves a remainder.
            double at = dice.unit() * hourTotal;
            int hour = 0;
            while (hour < 15 && at >= hours[hour])
                at -= hours[hour++];
            minutes.push_back(std::int64_t(day) * 1440 + (8 + hour) * 60 + dice.below(60));
        }
        // Sorting within the day is enough, since days do not overlap. The whole list comes out in
        // time order, so order and bill numbers rise with time and the last visit is the latest.
        std::sort(minutes.begin(), minutes.end());
        for (std::int64_t m : minutes)
            out.push_back({m, day});
    }
    return out;
}

// Day 400 is 400 / 182 = era 2. Four eras cover 728 days, so the last two days of the two years
// are held in era 3 by the clamp, as are longer stores; moments before the opening count as era 0.
int eraOf(std::int64_t minute) { return std::clamp(int(minute / (1440 * kEraDays)), 0, 3); }

// ---- raw wares and the menu

struct Material {
    const char *name, *unit, *group;
    double cost; // a unit's cost at the start
};

// Positions matter: recipes in menuGroups name a material by its index here, and makeWares counts
// on 25 entries. Insert or move one and the recipes point at other goods.
const std::vector<Material> &materials()
{
    static const std::vector<Material> m = {
        {"شیر", "لیتر", "لبنیات", 250000},           {"شیر کم‌چرب", "لیتر", "لبنیات", 260000},
        {"خامه", "لیتر", "لبنیات", 900000},          {"دانه قهوه عربیکا", "کیلو", "قهوه و چای", 9000000},
        {"دانه قهوه روبوستا", "کیلو", "قهوه و چای", 6000000}, {"شکر", "کیلو", "مواد غذایی", 350000},
        {"چای", "کیلو", "قهوه و چای", 2500000},      {"پودر کاکائو", "کیلو", "قهوه و چای", 3000000},
        {"سیروپ وانیل", "لیتر", "سیروپ و دسر", 1200000}, {"سیروپ کارامل", "لیتر", "سیروپ و دسر", 1200000},
        {"بستنی وانیلی", "کیلو", "سیروپ و دسر", 1500000}, {"آرد", "کیلو", "مواد غذایی", 300000},
        {"تخم مرغ", "عدد", "مواد غذایی", 60000},     {"کره", "کیلو", "لبنیات", 4000000},
        {"پنیر پیتزا", "کیلو", "لبنیات", 3500000},   {"سینه مرغ", "کیلو", "مواد غذایی", 2800000},
        {"نان باگت", "عدد", "مواد غذایی", 80000},    {"گوجه فرنگی", "کیلو", "میوه و سبزی", 300000},
        {"کاهو", "عدد", "میوه و سبزی", 150000},      {"لیمو", "کیلو", "میوه و سبزی", 400000},
        {"توت فرنگی", "کیلو", "میوه و سبزی", 1200000}, {"پرتقال", "کیلو", "میوه و سبزی", 450000},
        {"لیوان یکبار مصرف", "عدد", "بسته‌بندی", 15000}, {"نی", "بسته", "بسته‌بندی", 200000},
        {"دستمال کاغذی", "بسته", "بسته‌بندی", 250000},
    };
    return m;
}
const char *const kGrades[8] = {"درجه یک", "اقتصادی", "ممتاز", "وارداتی", "محلی", "عمده", "بسته کوچک", "بسته بزرگ"};

// A recipe amount is in the material's own unit: {3, 0.018} is 0.018 kilo of the fourth material,
// the arabica beans.
struct MenuGroup {
    const char *name, *unit;
    std::vector<const char *> names;
    double low, high; // the price band at the start
    bool drink;
    // The recipe: material and amount for one unit.
    std::vector<std::pair<int, double>> recipe;
};

// makeMenu takes the group as i % 12, so the number of groups here and that figure have to change
// together.
const std::vector<MenuGroup> &menuGroups()
{
    static const std::vector<MenuGroup> g = {
        {"قهوه گرم", "فنجان", {"اسپرسو", "آمریکانو", "کاپوچینو", "کافه لاته", "موکا", "فلت وایت", "کورتادو", "ماکیاتو"},
         450000, 1100000, true, {{3, 0.018}, {0, 0.15}, {5, 0.01}}},
        {"قهوه سرد", "لیوان", {"آیس لاته", "آیس آمریکانو", "آیس موکا", "کلد برو", "آفوگاتو", "فراپاچینو"},
         650000, 1400000, true, {{4, 0.018}, {0, 0.2}, {22, 1}}},
        {"چای و دمنوش", "فنجان", {"چای سیاه", "چای سبز", "چای ماسالا", "دمنوش به‌لیمو", "دمنوش گل گاوزبان", "چای ترش"},
         300000, 800000, true, {{6, 0.005}, {5, 0.01}, {19, 0.02}}},
        {"نوشیدنی گرم", "فنجان", {"هات چاکلت", "شیر عسل", "وایت چاکلت", "ماچا لاته", "شیر زنجبیل"},
         550000, 1100000, true, {{7, 0.025}, {0, 0.2}, {2, 0.02}}},
        {"نوشیدنی سرد", "لیوان", {"لیموناد", "موهیتو", "آب پرتقال طبیعی", "شربت بیدمشک", "آیس تی", "نوشابه"},
         350000, 1000000, true, {{19, 0.05}, {5, 0.03}, {22, 1}}},
        {"شیک و اسموتی", "لیوان", {"شیک شکلات", "شیک وانیل", "شیک نوتلا", "اسموتی توت‌فرنگی", "اسموتی انبه", "شیک بستنی"},
         850000, 1600000, true, {{10, 0.12}, {0, 0.15}, {20, 0.05}}},
        {"کیک و دسر", "عدد", {"چیزکیک", "کیک شکلاتی", "براونی", "تیرامیسو", "کیک هویج", "وافل", "پنکیک"},
         600000, 1300000, false, {{11, 0.08}, {12, 1}, {13, 0.03}}},
        {"صبحانه", "عدد", {"املت", "نیمرو", "صبحانه ایرانی", "صبحانه انگلیسی", "پنکیک صبحانه", "شکشوکا"},
         900000, 2200000, false, {{12, 2}, {16, 1}, {13, 0.02}}},
        {"ساندویچ", "عدد", {"کلاب ساندویچ", "ساندویچ مرغ", "پنینی", "ساندویچ بوقلمون", "همبرگر", "هات داگ"},
         1200000, 2600000, false, {{16, 1}, {15, 0.15}, {18, 0.2}}},
        {"پیتزا و پاستا", "عدد", {"پیتزا مارگاریتا", "پیتزا پپرونی", "پاستا آلفردو", "پاستا پستو", "لازانیا", "پیتزا سبزیجات"},
         1800000, 3800000, false, {{11, 0.2}, {14, 0.15}, {17, 0.1}}},
        {"سالاد", "عدد", {"سالاد سزار", "سالاد یونانی", "سالاد فصل", "سالاد مرغ گریل", "سالاد کینوا"},
         1300000, 2800000, false, {{18, 0.5}, {15, 0.12}, {17, 0.1}}},
        {"پیش غذا", "عدد", {"سیب‌زمینی سرخ‌کرده", "نان سیر", "ناچوز", "سوپ روز", "قارچ سوخاری", "بال مرغ"},
         700000, 1800000, false, {{11, 0.05}, {14, 0.05}, {24, 0.05}}},
    };
    return g;
}
// The first is empty and leaves the plain name; the others carry their own leading space because
// they are appended directly.
const char *const kVariants[] = {"", " ویژه", " بزرگ", " رژیمی", " خانگی", " دوبل", " فصل", " با شیر گیاهی", " کلاسیک", " سرآشپز"};

// The versions of a record over the two years: each save's record and its moment.
template <class R>
struct Versions {
    std::vector<std::pair<std::int64_t, R>> saves; // (minute, record), oldest first
    // Gives the last save made at or before `minute`, and the first save for any earlier moment.
    // It needs at least one save, in rising order of time. With saves at days -7, 185 and 367, day
    // 200 gives the second.
    const R &at(std::int64_t minute) const
    {
        std::size_t k = 0;
        while (k + 1 < saves.size() && saves[k + 1].first <= minute)
            ++k;
        return saves[k].second;
    }
    const R &latest(std::int64_t until) const { return at(until); }
};

// The raw wares, each saved by the raw-ware editor when the cafe opened and again at
// each raise of prices that falls within the store's time.
std::vector<Versions<RawWare>> makeWares(FillClock &clock, std::int64_t lastMinute, Dice &dice)
{
    // The place in the result is material + 25 * grade, which makeMenu uses to find an ingredient.
    std::vector<Versions<RawWare>> out(kWares);
    for (int i = 0; i < kWares; ++i) {
        // Ware 30 is material 5 in grade 1.
        const Material &m = materials()[std::size_t(i % 25)];
        const int grade = i / 25;
        // The grade moves the cost from 0.8 of the base for grade 0 to 1.15 for grade 7, before
        // the 5 percent of chance.
        const double cost0 = roundTo(m.cost * (0.8 + 0.05 * grade) * dice.between(0.95, 1.05), 1000);
        RecordForm form = RecordForms::newWareForm();
        form.name = u8(m.name) + QLatin1Char(' ') + u8(kGrades[grade]);
        form.unit = u8(m.unit);
        form.warningQuantity = QStringLiteral("5");
        form.quantity = figure(20 + dice.below(80));
        std::optional<RawWare> previous;
        for (int era = 0; era < 4; ++era) {
            // The first save is a week before the opening, a minute apart for each ware. Later
            // ones spread over 20 days from the start of the era: ware 3 in era 1 is saved six
            // hours before day 185 begins.
            const std::int64_t minute = era == 0 ? -7 * 1440 + i : std::int64_t(era) * kEraDays * 1440 + (i % 20) * 1440 - 6 * 60;
            // Era 0 is exempt, so every ware has at least one save, as Versions::at needs. Nothing
            // is dated after the last order.
            if (era > 0 && minute > lastMinute)
                break;
            // Worked out from the first cost and not from the previous one, so rounding does not
            // add up over the eras.
            const double cost = roundTo(cost0 * std::pow(kRaise, era), 1000);
            // A raise starts from the saved record, as an edit does, so the fields not set below
            // carry over from the last save.
            if (previous)
                form = RecordForms::fromWare(*previous);
            form.cost = figure(cost);
            form.sales[0] = figure(roundTo(cost * 1.3, 1000));
            // Has to come before the context is made, which reads clock.now(), and before
            // buildWare.
            clock.setMinutes(minute);
            RecordForms::SaveContext context{u8(m.group), clock.now(),
                                             QStringLiteral("ware-%1").arg(i, 5, 10, QLatin1Char('0')), nullptr};
            // The context keeps only a pointer, so this copy has to live until buildWare has
            // returned.
            const RecordForm opened = form;
            context.opened = &opened;
            RawWare ware = RecordForms::buildWare(form, previous, previous, context);
            out[std::size_t(i)].saves.emplace_back(minute, ware);
            previous = ware;
        }
    }
    return out;
}

// Saves each menu item once for the opening and once for each raise up to the last order. Its
// price, levels and promotion are drawn once, before the eras, so an item keeps its character
// while its figures rise.
std::vector<Versions<Item>> makeMenu(FillClock &clock, std::int64_t lastMinute, int images,
                                     const std::vector<Versions<RawWare>> &wares, Dice &dice)
{
    std::vector<Versions<Item>> out(kMenu);
    for (int i = 0; i < kMenu; ++i) {
        const MenuGroup &g = menuGroups()[std::size_t(i % 12)];
        // Names are used up before variants: item 100 is in group 4 with k = 8, and of six names
        // it takes the third in variant 1.
        const int k = i / 12, nb = int(g.names.size());
        const int variant = k / nb;
        QString name = u8(g.names[std::size_t(k % nb)]) + u8(kVariants[variant % 10]);
        if (variant >= 10)
            name += QLatin1Char(' ') + utils::toPersianDigits(QString::number(variant / 10 + 1));
        const double price0 = roundTo(dice.between(g.low, g.high), 10000);
        // The second chance is drawn for drinks alone; a group whose `drink` flag changes
        // therefore shifts the later draws.
        const bool colleague = dice.chance(0.7), large = g.drink && dice.chance(0.5);
        int level = 0;
        // An item may sell at a level only when it has a price there: 1 needs the colleague price,
        // 2 the large one. The numbers are places in form.sales.
        if (colleague && dice.chance(0.06))
            level = 1;
        else if (large && dice.chance(0.06))
            level = 2;
        const bool promotion = dice.chance(1.0 / 15);

        RecordForm form;
        form.name = name;
        form.unit = u8(g.unit);
        form.saleIndex = level;
        form.discount = promotion ? QStringLiteral("10") : QStringLiteral("0");
        form.tags = QStringList{g.drink ? u8("نوشیدنی") : u8("خوراکی")};
        if (i % 7 == 0)
            form.tags << u8("پرفروش");
        form.serial = QStringLiteral("M-%1").arg(1000 + i);
        for (const auto &[material, amount] : g.recipe) {
            // A copy, so that setting the demand leaves the ware itself alone. The grade is (i *
            // 7) % 8, the same for the whole recipe: item 100 takes grade 4. The recipe holds the
            // wares as first saved.
            RawWare ingredient = wares[std::size_t(material + 25 * ((i * 7) % 8))].saves.front().second;
            ingredient.demand = amount;
            RecipeList::add(form.ingredients, ingredient);
        }
        std::optional<Item> previous;
        for (int era = 0; era < 4; ++era) {
            // An hour after the wares with the same i % 20, so on a day of raised prices the wares
            // come first.
            const std::int64_t minute = era == 0 ? -7 * 1440 + i : std::int64_t(era) * kEraDays * 1440 + (i % 20) * 1440 - 5 * 60;
            if (era > 0 && minute > lastMinute)
                break;
            if (previous)
                form = RecordForms::fromItem(*previous);
            const double price = roundTo(price0 * std::pow(kRaise, era), 10000);
            // At a price of 1,000,000 the levels are 1,000,000, 850,000 and 1,250,000. An empty
            // text is a level without a price, and the order of the places is the one `level`
            // refers to.
            form.sales = {figure(price), colleague ? figure(roundTo(price * 0.85, 10000)) : QString(),
                          large ? figure(roundTo(price * 1.25, 10000)) : QString(), QString(), QString()};
            clock.setMinutes(minute);
            const RecordForm opened = form;
            RecordForms::SaveContext context{u8(g.name), clock.now(), QStringLiteral("item-%1").arg(i, 5, 10, QLatin1Char('0')),
                                             &opened};
            Item item = RecordForms::buildItem(form, previous, previous, context);
            // Put on each saved version, so that the record in the box and the copies in orders
            // both carry the path.
            if (i < images)
                item.imagePath = *Address::itemsImage() + QStringLiteral("/img-%1.jpg").arg(i);
            out[std::size_t(i)].saves.emplace_back(minute, item);
            previous = item;
        }
    }
    return out;
}

// ---- people

const char *const kFirstNames[] = {"علی", "مریم", "رضا", "زهرا", "حسین", "فاطمه", "محمد", "سارا", "امیر", "نگار",
                                   "مهدی", "الهام", "سینا", "نازنین", "پویا", "شیما", "آرش", "لیلا", "کاوه", "پریسا"};
// The lengths of these lists are written out where they are drawn from: 20 first names, 18 last
// names here and in makeOrder, and 7 suppliers.
const char *const kLastNames[] = {"محمدی", "حسینی", "احمدی", "رضایی", "کریمی", "موسوی", "جعفری", "صادقی", "نوری",
                                  "رحیمی", "کاظمی", "هاشمی", "قاسمی", "طاهری", "یزدانی", "فرهادی", "اکبری", "شریفی"};
const char *const kSuppliers[] = {"پخش لبنیات", "بنکداری قهوه", "پخش مواد غذایی", "میوه و تره‌بار", "بسته‌بندی",
                                  "قنادی", "پخش نوشیدنی"};

// Returns suppliers first and then customers in order of joining. makeOrder counts on both: those
// who had joined by a given moment are a run right after the suppliers.
std::vector<User> makeCustomers(FillClock &clock, int count, std::int64_t lastMinute, Dice &dice)
{
    std::vector<User> out;
    // fillCafe works out the same split on its own; the two have to agree, or orders and bills
    // would take suppliers for customers.
    const int suppliers = std::max(1, count / 4);
    for (int j = 0; j < count; ++j) {
        CustomerTools::CustomerForm form;
        if (j < suppliers) {
            form.name = u8(kSuppliers[j % 7]) + QLatin1Char(' ') + utils::toPersianDigits(QString::number(j + 1));
            form.nickName = u8("تامین‌کننده");
        } else {
            form.name = u8(kFirstNames[dice.below(20)]);
            form.lastName = u8(kLastNames[dice.below(18)]);
        }
        // "09" and nine digits padded with zeros, eleven in all.
        form.phone = QStringLiteral("09%1").arg(120000000 + dice.below(300000000), 9, 10, QLatin1Char('0'));
        if (dice.chance(0.2))
            form.phone2 = QStringLiteral("021%1").arg(20000000 + dice.below(70000000), 8, 10, QLatin1Char('0'));
        // Suppliers come first; customers join over the store's time.
        clock.setMinutes(j < suppliers ? -6 * 1440 + j : lastMinute * std::int64_t(j - suppliers) / std::max(1, count - suppliers));
        out.push_back(CustomerTools::buildCustomer(form, std::nullopt, clock.at(),
                                                   QStringLiteral("customer-%1").arg(j, 5, 10, QLatin1Char('0')), QString()));
    }
    return out;
}

// `s` is 0 to 4, and staffMember gives the places their roles.
User makeStaff(int s)
{
    static const char *const names[5][3] = {{"بهرام", "سعیدی", "admin"},  {"نیلوفر", "امینی", "admin"},
                                           {"کیوان", "مرادی", "admin"},   {"سحر", "بهرامی", "waiter"},
                                           {"یاسین", "کامرانی", "waiter"}};
    User u;
    u.userId = QStringLiteral("staff-%1").arg(s);
    u.name = u8(names[s][0]);
    u.lastName = u8(names[s][1]);
    u.userName = QStringLiteral("staff%1").arg(s);
    u.userType = QString::fromLatin1(names[s][2]);
    // Ten days before the opening, earlier than the first ware or customer.
    u.createDate = u.modifiedDate = DateTimes::fromMicros(FillClock::start() - std::int64_t(10) * 86400 * 1000000);
    return u.withoutCredential();
}

// The cafe's staff as orders carry them: the owner, two cashiers and two order-takers.
const User &staffMember(int s)
{
    // Made on the first call and kept, so the returned reference stays valid.
    static const std::vector<User> staff = [] {
        std::vector<User> out;
        for (int k = 0; k < 5; ++k)
            out.push_back(makeStaff(k));
        return out;
    }();
    return staff[std::size_t(s)];
}

// ---- orders

const char *const kNotes[] = {"بدون شکر", "شیر کم‌چرب", "داغ", "یخ کم", "سس جدا", "تند", "بدون پیاز", "دو فنجان جدا"};

// A payment as the payment form gives it: the amount offered (what is owed) or typed.
Payment pay(double offered, const QString &method, std::optional<double> amount = std::nullopt)
{
    // The draft starts out with the whole offered amount; a figure is typed over it only for a
    // part payment. The form takes the method as its label, hence eToP.
    PaymentDraft draft(offered);
    draft.methodLabel = PayMethod::eToP(method);
    if (amount)
        draft.amountText = figure(*amount);
    return *draft.build();
}

// Works as a person at the screen would: opens an empty order at the visit's minute, fills it
// through the editor state, then moves the clock on and pays. The draws come in a fixed sequence,
// so a new one in here changes this order and those after it.
std::shared_ptr<Order> makeOrder(int i, int count, const Visit &visit, FillClock &clock, Dice &dice,
                                 const std::vector<Versions<Item>> &menu, const std::vector<int> &popular,
                                 const std::vector<User> &customers, int suppliers, std::int64_t lastMinute)
{
    clock.setMinutes(visit.minute);
    const int hour = int(visit.minute % 1440 / 60);
    const bool takeaway = dice.chance(0.3);
    // An order-taker serves tables alone, so about 23 percent of the orders are theirs (0.7 *
    // 0.33).
    const bool fromOrderTaker = !takeaway && dice.chance(0.33);
    const int shift = hour < 16 ? 1 : 2;
    Order opened;
    opened.orderId = QStringLiteral("order-%1").arg(i, 6, 10, QLatin1Char('0'));
    opened.billNumber = i + 1;
    opened.orderDate = clock.at();
    opened.modifiedDate = clock.at();
    // Places 3 and 4 are the order-takers of the early and late shift, 1 and 2 the cashiers. Day 0
    // is a Tuesday, so a remainder of 3 is the Friday, when the owner stands at the counter.
    opened.user = staffMember(fromOrderTaker ? 3 + shift - 1 : (visit.day % 7 == 3 ? 0 : shift));
    OrderEditorState state(std::make_shared<const Order>(opened));
    state.setTakeaway(takeaway);
    if (!takeaway)
        state.setTableText(utils::toPersianDigits(QString::number(1 + dice.below(14))));
    // Follows the joining times in makeCustomers: with 250 suppliers among 1,000 and half the time
    // gone, 250 + 375 = 625, so places 250 to 624 have joined. The max avoids a division by zero
    // when the store has no length.
    const int known = suppliers + int(std::int64_t(customers.size() - std::size_t(suppliers)) * visit.minute /
                                      std::max<std::int64_t>(1, lastMinute));
    if (known > suppliers && dice.chance(0.12))
        state.setCustomer(customers[std::size_t(suppliers + dice.below(known - suppliers))]);
    if (dice.chance(0.08))
        state.setDescription(u8(kNotes[dice.below(8)]));

    // The lines: by a tap on the item grid, or (an order with an official invoice) by the
    // line form with the tax and, at the happy hour, its discount.
    const bool byForm = dice.chance(0.3);
    const QString tax = visit.day < 365 ? QStringLiteral("9") : QStringLiteral("10");
    // Hours 15 and 16, on Tuesday to Saturday: remainders 5 and 6 are Sunday and Monday.
    const bool happyHour = hour >= 15 && hour < 17 && visit.day % 7 < 5;
    // Up to four lines to take away and up to eight at a table.
    const int lines = takeaway ? 1 + dice.weighted({55, 30, 12, 3}) : 1 + dice.weighted({15, 30, 25, 15, 8, 4, 2, 1});
    for (int l = 0; l < lines; ++l) {
        const Item *item = nullptr;
        for (int tries = 0; tries < 4; ++tries) {
            // The power draws the rank towards the front: a draw of 0.5 gives 0.203, rank 101, so
            // half of the picks come from about a fifth of the menu.
            const int rank = std::min(kMenu - 1, int(kMenu * std::pow(dice.unit(), 2.3)));
            // The version of the visit's moment, so the line carries the price of that day and not
            // the latest one.
            item = &menu[std::size_t(popular[std::size_t(rank)])].at(visit.minute);
            // A breakfast drawn after noon is drawn again, four tries in all; the last one stands
            // whatever it is, so the loop ends.
            if (item->category != u8("صبحانه") || hour < 12)
                break;
        }
        const int quantity = 1 + dice.weighted({75, 17, 6, 2});
        if (!byForm) {
            // The grid has no field for a quantity, so a quantity of 3 is three taps on the same
            // item.
            for (int q = 0; q < quantity; ++q)
                state.tapItem(*item);
            continue;
        }
        LineDraft draft(std::nullopt, 0);
        draft.pick(*item);
        const auto options = draft.priceOptions();
        // The pick may also fall on the price already chosen, so fewer than a fifth of these lines
        // change level.
        if (options.size() > 1 && dice.chance(0.2))
            draft.choosePrice(options[dice.below(int(options.size()))]);
        draft.quantityText = QString::number(quantity);
        draft.taxText = tax;
        draft.discountText = happyHour ? QStringLiteral("10") : QStringLiteral("0");
        // std::get throws when save gives anything but an item, so a refused line stops the fill
        // instead of going missing.
        state.appendLine(std::get<Item>(draft.save()));
    }

    // Paid when the table leaves (a take-away at once); a tab stays open.
    const bool open = i >= count - 20 || i % 40 == 0, halfPaid = i % 40 == 20;
    // Open wins over half paid: of 1,000 orders, number 980 is due for half a payment but is among
    // the last 20 and gets none.
    if (!open) {
        clock.setMinutes(visit.minute + (takeaway ? dice.below(5) : 15 + dice.below(75)));
        // Read before any payment is added, since payments lower it.
        const double owed = state.payable();
        if (halfPaid) {
            // An order of 1,250,000 gets 630,000: half is 625,000, which rounds up to the next ten
            // thousand.
            state.addPayment(pay(owed, PayMethod::cash, roundTo(owed / 2, 10000)));
        } else {
            // 0 to 2 are one payment by reader, cash or card; 3 is split, 4 a discount with the
            // rest by reader, 5 a cheque. A known customer may get the discount whichever of them
            // was drawn.
            const int way = dice.weighted({52, 20, 12, 8, 6.5, 1.5});
            if (way == 4 || (state.customer() && dice.chance(0.4))) {
                // A regular's (or the manager's) discount, the rest by card reader.
                state.addPayment(pay(owed, PayMethod::discount, roundTo(owed * 0.1, 10000)));
                // Asks the state again, so the second payment is exactly what the first left over.
                state.addPayment(pay(state.payable(), PayMethod::atm));
            } else if (way == 3 && owed > 200000) {
                // Cash in round hundred thousands: of 750,000 it is 300,000, and 450,000 goes by
                // reader. The limit of 200,000 keeps the cash part from rounding down to nothing.
                state.addPayment(pay(owed, PayMethod::cash, std::floor(owed / 2 / 100000) * 100000));
                state.addPayment(pay(state.payable(), PayMethod::atm));
            } else if (way == 5) {
                PaymentDraft draft(owed);
                draft.methodLabel = PayMethod::eToP(PayMethod::cheque);
                draft.chequeDate = clock.now().addDays(15 + dice.below(30));
                draft.chequeSerial = QString::number(100000 + dice.below(900000));
                draft.ownerName = state.customer() ? state.customer()->name : u8(kLastNames[dice.below(18)]);
                draft.ownerPhone = QStringLiteral("0912%1").arg(dice.below(10000000), 7, 10, QLatin1Char('0'));
                state.addPayment(*draft.build());
            } else {
                static const QString methods[3] = {PayMethod::atm, PayMethod::cash, PayMethod::card};
                // A split too small to divide ends here as way 3, and min turns it into a single
                // card payment.
                state.addPayment(pay(owed, methods[std::min(way, 2)]));
            }
        }
    }
    // Built after the clock has moved on to the time of payment; an open order is built at the
    // moment of the visit.
    return state.buildOrder();
}

// ---- bills and expenses

std::shared_ptr<Bill> makeBill(int i, std::int64_t minute, FillClock &clock, Dice &dice,
                               const std::vector<Versions<RawWare>> &wares, const std::vector<Versions<Item>> &menu,
                               const std::vector<User> &customers, int suppliers)
{
    clock.setMinutes(minute);
    // Bills 0, 3, 6 and so on are sales; the two between them are purchases.
    const bool sale = i % 3 == 0;
    Bill opened;
    opened.billId = QStringLiteral("bill-%1").arg(i, 6, 10, QLatin1Char('0'));
    opened.billNumber = i + 1;
    opened.billDate = clock.at();
    opened.modifiedDate = clock.at();
    opened.deliveryDate = clock.at();
    opened.type = sale ? QStringLiteral("sale") : QStringLiteral("cost");
    const int others = int(customers.size()) - suppliers;
    // A sale goes to a customer, a purchase comes from a supplier. Where the store has suppliers
    // alone, sales fall back on them too.
    opened.user = sale && others > 0 ? customers[std::size_t(suppliers + dice.below(others))]
                                     : customers[std::size_t(dice.below(suppliers))];
    BillEditorState state{std::optional<Bill>(opened)};

    QList<Purchase> lines;
    if (!sale || dice.chance(0.5)) {
        // Raw wares: bought from a supplier at their cost, or sold (beans, milk) at their price.
        const int n = 1 + dice.weighted({20, 25, 20, 15, 12, 8});
        for (int l = 0; l < n; ++l) {
            // The ware as it stood on the bill's day. The last argument of addOne tells a purchase
            // from a sale.
            const RawWare &ware = wares[std::size_t(dice.below(kWares))].at(minute);
            // Added unit by unit: 1 to 30 when buying, 1 to 5 when selling.
            for (int q = 1 + dice.below(sale ? 5 : 30); q > 0; --q)
                BillLines::addOne(lines, ware, !sale);
        }
    } else {
        // Catering: menu items by the dozen.
        const int n = 1 + dice.below(4);
        for (int l = 0; l < n; ++l) {
            const Item &item = menu[std::size_t(dice.below(kMenu))].at(minute);
            // From 5 to 29 of each item.
            for (int q = 5 + dice.below(25); q > 0; --q)
                BillLines::addOne(lines, item, false);
        }
    }
    state.setLines(lines);
    if (dice.chance(0.1))
        state.setDescription(sale ? u8("سفارش کترینگ") : u8("تحویل در محل"));
    const bool preBill = sale && dice.chance(1.0 / 30);
    state.setPreBill(preBill);
    if (dice.chance(1.0 / 25))
        state.setReturned(true);

    // A pre-bill gets neither a payment nor a due date.
    if (!preBill) {
        // Read after the lines and the return mark are set, so that it reflects both.
        const double owed = state.bill().payable();
        // Ways 0 to 3 index `methods`, 4 leaves the bill on credit. The sixth weight, a part
        // payment in cash, exists for purchases alone, so a sale does not reach way 5.
        const int way = sale ? dice.weighted({40, 25, 15, 8, 12}) : dice.weighted({10, 35, 15, 20, 12, 8});
        static const QString methods[4] = {PayMethod::atm, PayMethod::card, PayMethod::cash, PayMethod::cheque};
        if (dice.chance(0.08))
            state.addPayment(pay(owed, PayMethod::discount, roundTo(owed * 0.04, 10000)));
        // Taken anew, because a discount may just have lowered it; a method then pays the rest in
        // full.
        const double rest = state.bill().payable();
        if (way < 4 && rest > 0) {
            PaymentDraft draft(rest);
            draft.methodLabel = PayMethod::eToP(methods[way]);
            if (way == 3) {
                draft.chequeDate = clock.now().addDays(30 + dice.below(60));
                draft.chequeSerial = QString::number(100000 + dice.below(900000));
                draft.ownerName = sale ? opened.user->name : staffMember(0).name;
            }
            state.addPayment(*draft.build());
        } else if (way == 5 && rest > 0) {
            // Of a rest of 5,300,000 this pays 2,600,000, half of it brought down to a round
            // hundred thousand.
            state.addPayment(pay(rest, PayMethod::cash, std::floor(rest / 2 / 100000) * 100000));
        } else {
            // For bills on credit, and for those with nothing left to pay.
            state.setDueDate(clock.now().addDays(30));
        }
    }
    return std::make_shared<Bill>(state.bill());
}

// `weight` is relative to the sum over the table, and `low` and `high` rise with the eras.
struct ExpenseKind {
    const char *description;
    bool income;
    double low, high; // at the start
    double weight;
};

// The weights add up to 94.5, of which incomes have 20: about one record in five is an income, and
// bread (12) turns up about twelve times as often as the rent (1).
const std::vector<ExpenseKind> &expenseKinds()
{
    static const std::vector<ExpenseKind> k = {
        {"اجاره ماهانه", false, 400000000, 600000000, 1},   {"حقوق کارکنان", false, 150000000, 250000000, 4},
        {"قبض برق", false, 8000000, 40000000, 2},           {"قبض گاز", false, 3000000, 25000000, 2},
        {"قبض آب", false, 2000000, 8000000, 1.5},           {"اینترنت", false, 3000000, 6000000, 1},
        {"نان", false, 500000, 3000000, 12},                {"یخ", false, 400000, 1500000, 8},
        {"شیرینی از قنادی", false, 2000000, 8000000, 10},   {"گل و تزئین", false, 1000000, 5000000, 3},
        {"مواد شوینده", false, 1000000, 4000000, 6},        {"تعمیرات", false, 5000000, 60000000, 3},
        {"پیک", false, 300000, 1500000, 14},                {"تاکسی", false, 400000, 1800000, 7},
        {"کترینگ جلسه", true, 20000000, 80000000, 6},       {"اجاره سالن برای تولد", true, 30000000, 100000000, 4},
        {"فروش تفاله قهوه", true, 500000, 2000000, 5},      {"کارگاه قهوه", true, 20000000, 50000000, 3},
        {"تبلیغات در کافه", true, 10000000, 30000000, 2},
    };
    return k;
}

// No id is set here: it comes with the built payment, so the clock has to be at the right minute
// first.
std::shared_ptr<Payment> makeExpense(std::int64_t minute, FillClock &clock, Dice &dice)
{
    clock.setMinutes(minute);
    double total = 0;
    for (const ExpenseKind &k : expenseKinds())
        total += k.weight;
    // Dice::weighted takes an initializer list, which a vector cannot give, so the same walk is
    // written out here.
    double at = dice.unit() * total;
    // Stands when rounding lets the walk run past the last weight.
    const ExpenseKind *kind = &expenseKinds().back();
    for (const ExpenseKind &k : expenseKinds()) {
        if (at < k.weight) {
            kind = &k;
            break;
        }
        at -= k.weight;
    }
    ExpenseDraft draft;
    draft.type = kind->income ? QStringLiteral("sale") : QStringLiteral("cost");
    // A draw of 1,000,000 in era 2 becomes 1,392,400 and is written as 1,390,000.
    draft.amountText = figure(roundTo(dice.between(kind->low, kind->high) * std::pow(kRaise, eraOf(minute)), 10000));
    draft.descriptionText = u8(kind->description);
    return std::make_shared<Payment>(*draft.build());
}

} // namespace

void fillCafe(const CafeCounts &n, int images)
{
    // Declared first and so destroyed last: the program's own clock and ids come back when the
    // fill ends, also by an exception.
    FillClock clock;
    // A fixed seed and one shared sequence: moving a stage, or adding a draw to one, changes the
    // records of the stages after it.
    Dice dice(20230321);
    // The schedule comes first because its last minute bounds the raises, the customers' joining
    // and the bills.
    const std::vector<Visit> visits = orderTimes(n.orders, dice);
    const std::int64_t last = visits.empty() ? 0 : visits.back().minute;

    const auto wares = makeWares(clock, last, dice);
    std::vector<std::shared_ptr<RawWare>> storedWares;
    // The box gets the version in force at the end, while orders and bills below draw on the whole
    // history.
    for (const auto &w : wares)
        storedWares.push_back(std::make_shared<RawWare>(w.latest(last)));
    putAll<RawWare>(YurnBoxes::getRawWare(), storedWares, [](const RawWare &r) { return r.wareId; });

    const auto menu = makeMenu(clock, last, images, wares, dice);
    std::vector<std::shared_ptr<Item>> storedMenu;
    for (const auto &m : menu)
        storedMenu.push_back(std::make_shared<Item>(m.latest(last)));
    putAll<Item>(YurnBoxes::getItem(), storedMenu, [](const Item &r) { return r.itemId; });

    const auto customers = makeCustomers(clock, n.customers, last, dice);
    // The same split as in makeCustomers; keep the two alike.
    const int suppliers = std::max(1, n.customers / 4);
    std::vector<std::shared_ptr<User>> storedCustomers;
    for (const User &c : customers)
        storedCustomers.push_back(std::make_shared<User>(c));
    putAll<User>(YurnBoxes::getCustomers(), storedCustomers, [](const User &r) { return r.userId; });

    // The order of popularity: a few items sell most.
    std::vector<int> popular(kMenu);
    for (int i = 0; i < kMenu; ++i)
        popular[std::size_t(i)] = i;
    // A Fisher-Yates shuffle; below(i + 1) may leave an entry in its place. Without it the items
    // made first would also be the best sellers.
    for (int i = kMenu - 1; i > 0; --i)
        std::swap(popular[std::size_t(i)], popular[std::size_t(dice.below(i + 1))]);

    {
        std::vector<std::shared_ptr<Order>> batch;
        auto box = YurnBoxes::getOrders();
        for (int i = 0; i < n.orders; ++i) {
            batch.push_back(makeOrder(i, n.orders, visits[std::size_t(i)], clock, dice, menu, popular, customers,
                                      suppliers, last));
            // Written as they are made, so no more than a thousand finished orders wait here. The
            // size matches that of putAll, so each call is one write.
            if (batch.size() == 1000 || i + 1 == n.orders) {
                putAll<Order>(box, batch, [](const Order &r) { return r.orderId; });
                batch.clear();
            }
        }
    }

    // Bills and expenses over the same time, in working hours.
    const auto spread = [&](int i, int count) {
        // Spreads the records evenly: over 730 days, bill 5,000 of 10,000 falls on day 365. Since
        // i is below `count`, the day does not pass that of the last order.
        const std::int64_t day = (last / 1440 + 1) * i / std::max(1, count);
        // The minute is drawn at random, so within one day the bill numbers need not follow the
        // time.
        return day * 1440 + 60 + dice.below(9 * 60);
    };
    std::vector<std::shared_ptr<Bill>> bills;
    for (int i = 0; i < n.bills; ++i)
        bills.push_back(makeBill(i, spread(i, n.bills), clock, dice, wares, menu, customers, suppliers));
    putAll<Bill>(YurnBoxes::getBills(), bills, [](const Bill &r) { return r.billId; });

    std::vector<std::shared_ptr<Payment>> expenses;
    for (int i = 0; i < n.expenses; ++i)
        expenses.push_back(makeExpense(spread(i, n.expenses), clock, dice));
    putAll<Payment>(YurnBoxes::getExpenses(), expenses, [](const Payment &r) { return r.paymentId; });
}

QString cafeDescription()
{
    // Goes to the front of the fill's record, where the tests look for the first word. The figures
    // are plain text and have to be kept in step with kMenu, kWares and kEraDays by hand.
    return QStringLiteral(
        "realistic: a cafe's two years as its program writes them (500 menu items at their own prices and "
        "levels raised every six months, 200 raw wares; orders at tables, for take-away and from order-takers, "
        "tapped or by the line form with tax and happy-hour discount, paid by card reader, cash, card transfer, "
        "split, discount and cheque, tabs open; purchase and sale bills, other expenses and incomes)");
}

} // namespace BenchStore
