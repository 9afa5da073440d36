// ware_list_bench: the grouped grid catalogue on A4 over 50 and 200 wares, each with its own
// 3000 x 2000 JPEG. Reports the time per document, the peak resident memory and its growth
// over the run, and the size of the PDF.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "common/pdf_grok/ware_list/ware_list_export.h"

namespace {

double peakRssMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The pictures are kept between runs in the system's temporary folder.
struct Folder {
    QString path() const
    {
        const QString p = QDir::temp().filePath(QStringLiteral("vr_ware_list_bench"));
        QDir().mkpath(p);
        return p;
    }
};
Folder &folder()
{
    static Folder dir;
    return dir;
}

// Pictures are made once for the whole run: busy enough that JPEG does not shrink them
// to nothing.
QString pictureFor(int i)
{
    const QString path = QDir(folder().path()).filePath(QStringLiteral("ware_%1.jpg").arg(i));
    if (QFileInfo::exists(path)) return path;
    QImage img(3000, 2000, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((i * 37) % 360, 150, 210));
    QPainter p(&img);
    QRandomGenerator rng(quint32(i + 1));
    for (int k = 0; k < 400; ++k) {
        p.setBrush(QColor::fromHsv(int(rng.bounded(360)), 200, int(rng.bounded(256))));
        p.drawEllipse(QPointF(rng.bounded(3000), rng.bounded(2000)), rng.bounded(200) + 10.0, rng.bounded(200) + 10.0);
    }
    p.end();
    img.save(path, "JPEG", 85);
    return path;
}

void GroupedCatalogA4(benchmark::State &state)
{
    const int n = int(state.range(0));
    QList<Ware> wares;
    for (int i = 0; i < n; ++i) {
        Ware w;
        w.wareName = QStringLiteral("کالای شماره %1").arg(i + 1);
        w.category = QStringLiteral("دسته %1").arg(i % 6);
        w.description = QStringLiteral("توضیح کوتاه کالا");
        w.sale = 10000 + i * 250;
        w.imagePath = pictureFor(i);
        wares << w;
    }
    WareListContext ctx;
    ctx.outputFolder = QDir(folder().path()).filePath(QStringLiteral("out"));
    ctx.tempFolder = ctx.outputFolder;
    ctx.imageFolder = folder().path();
    ctx.today = QDate(2024, 3, 28);
    ctx.shop.shopName = QStringLiteral("کافه رودو");
    ctx.settings.printType = QStringLiteral("catalog");
    ctx.settings.separateGroups = true;
    ctx.settings.pageSize = QStringLiteral("A4");
    ctx.settings.showMap = PrintSettings::defaultShowMap();
    ctx.settings.showMap.insert(QStringLiteral("des"), true);
    ctx.settings.fileName = QStringLiteral("bench_%1").arg(n);

    const double before = peakRssMiB();
    qint64 bytes = 0;
    for (auto _ : state) {
        const WareListOutcome out = WareListExport::generatePdf(ctx, wares);
        if (!out.ok) {
            state.SkipWithError(out.error.toStdString().c_str());
            return;
        }
        bytes = QFileInfo(out.filePath).size();
    }
    state.counters["pdf_MB"] = bytes / 1e6;
    state.counters["peak_rss_MiB"] = peakRssMiB();
    state.counters["rss_growth_MiB"] = peakRssMiB() - before;
}

} // namespace

BENCHMARK(GroupedCatalogA4)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (int i = 0; i < 200; ++i) pictureFor(i); // outside the measured runs
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
