// The item list under load: 20,000 generated menu items whose names mix Arabic and
// Persian kaf and yeh, ZWNJ, vowel marks and digits. Measures a keystroke (filter and
// sort, with the model reset), full sorts, the index update after one put and a full
// build of the index. Run by hand: build/bench/item_list_bench
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <random>

#include "screens/items_screen/services/item_tools.h"
#include "screens/items_screen/services/list_index.h"
#include "screens/items_screen/services/record_list_model.h"

namespace {

constexpr int itemCount = 20000;

const std::vector<std::shared_ptr<Item>> &items()
{
    static const std::vector<std::shared_ptr<Item>> list = [] {
        const QStringList stems = {"كيك", "کیک", "چای", "قهوه", "بستنی", "نان‌ها", "شیرکاکائو", "كِيك", "لاته",
                                   "موهیتو", "آب‌پرتقال", "Ice Cream", "سالاد", "پیتزا", "ساندويچ", "چاي سبز"};
        const QStringList groups = {"نوشیدنی گرم", "نوشیدنی سرد", "کیک و دسر", "غذا", "صبحانه"};
        std::mt19937 rng(7);
        std::vector<std::shared_ptr<Item>> out;
        out.reserve(itemCount);
        for (int i = 0; i < itemCount; ++i) {
            auto item = std::make_shared<Item>();
            item->itemId = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
            item->itemName = stems[rng() % stems.size()] + QStringLiteral(" ") + QString::number(rng() % 1000)
                + (i % 3 == 0 ? QStringLiteral("\u200cویژه") : QString());
            item->category = groups[rng() % groups.size()];
            item->description = QStringLiteral("توضیح ") + QString::number(i);
            item->sale = double(rng() % 500000);
            item->createDate = DateTimes::fromMicros(std::int64_t(rng() % 1000000000) * 1000);
            item->modifiedDate = DateTimes::fromMicros(std::int64_t(rng() % 1000000000) * 1000);
            if (i % 4 == 0)
                item->tags = QStringList{QStringLiteral("گرم"), QStringLiteral("پرفروش")};
            out.push_back(item);
        }
        return out;
    }();
    return list;
}

ListIndex<Item> &builtIndex()
{
    static ListIndex<Item> index = [] {
        ListIndex<Item> i;
        i.rebuild(items());
        return i;
    }();
    return index;
}

void keystroke(benchmark::State &state, const QString &sort)
{
    ItemListModel model;
    model.setRecords(items());
    const QStringList typed = {"ک", "کی", "کیک", "کیک ۱", "کیک ۱۲"};
    int n = 0;
    for (auto _ : state) {
        ListQuery q;
        q.search = typed[n++ % typed.size()];
        q.sort = sort;
        model.setQuery(q); // filter, sort and one model reset
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_KeystrokeSortByName(benchmark::State &state) { keystroke(state, ItemTools::sortAlphabet); }
void BM_KeystrokeSortByDate(benchmark::State &state) { keystroke(state, ItemTools::sortModified); }

void fullSort(benchmark::State &state, const QString &sort)
{
    ItemListModel model;
    model.setRecords(items());
    for (auto _ : state) {
        ListQuery q;
        q.sort = sort;
        model.setQuery(q);
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_FullSortByName(benchmark::State &state) { fullSort(state, ItemTools::sortAlphabet); }
void BM_FullSortByDate(benchmark::State &state) { fullSort(state, ItemTools::sortModified); }

// The stateless filter, which folds and keys every record on every call.
void BM_StatelessFilterListByName(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ItemTools::filterList(items(), QStringLiteral("کیک"), ItemTools::sortAlphabet,
                                                       ItemTools::allCategory));
}

void BM_IndexUpdateAfterOnePut(benchmark::State &state)
{
    ListIndex<Item> &index = builtIndex();
    int n = 0;
    for (auto _ : state) {
        auto changed = std::make_shared<Item>(*items()[(n * 7919) % itemCount]);
        changed->itemName += QStringLiteral(" تازه");
        index.upsert(changed);
        ++n;
    }
}

void BM_FullBuild(benchmark::State &state)
{
    for (auto _ : state) {
        ListIndex<Item> index;
        index.rebuild(items());
        benchmark::DoNotOptimize(index.size());
    }
}

} // namespace

BENCHMARK(BM_KeystrokeSortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeSortByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSortByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatelessFilterListByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexUpdateAfterOnePut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullBuild)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    items();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
