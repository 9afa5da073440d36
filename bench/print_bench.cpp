// The receipt printer's job encoder: a 576 x 3,000 picture (a long receipt) encoded into
// ESC/POS bands, against a baseline pass that reads every pixel once and sums its grey;
// and the whole job from a 30-line 80 mm roll PDF (render at 4x, scale, encode).
#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include "screens/side_bar/setting/print_services/esc_pos_job.h"

namespace {

// Rows start at y = 20, 60 and so on to 2980, so there are 75 and the last ends at 2994, inside
// the picture. The black bar's width cycles through 320, 360, 400, 440 and 480; the two widest
// reach past x = 420, where the grey bar is painted over them.
QImage receipt()
{
    QImage image(576, 3000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    for (int y = 20; y < 3000; y += 40) {
        p.fillRect(20, y, 300 + (y % 200), 14, Qt::black);
        p.fillRect(420, y, 120, 14, QColor(90, 90, 90));
    }
    return image;
}

void encodeBands(benchmark::State &state)
{
    const QImage image = receipt();
    for (auto _ : state) {
        QByteArray job = EscPosJob::fromImage(image);
        benchmark::DoNotOptimize(job.data());
    }
    // An item is one pixel, 1,728,000 per iteration, counted the same way in both picture
    // benchmarks so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}
BENCHMARK(encodeBands)->Unit(benchmark::kMillisecond);

void readEachPixelOnce(benchmark::State &state)
{
    const QImage image = receipt();
    for (auto _ : state) {
        // Cannot overflow: 1,728,000 pixels of at most 255 sum to 440,640,000.
        unsigned sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            // The cast relies on the picture's format storing each pixel as 32 bits.
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                sum += unsigned(qGray(line[x]));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}
BENCHMARK(readEachPixelOnce)->Unit(benchmark::kMillisecond);

QByteArray rollPdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dpi one painter unit is one point, so the coordinates below share the page size's
    // unit. The last item has y = 582 and its rule at 598, within the 680-point height.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(226.77, 140 + 30 * 18), QPageSize::Point, QString(),
                                               QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    p.drawText(QRect(0, 10, 226, 30), Qt::AlignCenter, QStringLiteral("Vemko Rudu"));
    for (int i = 0; i < 30; ++i) {
        const int y = 60 + i * 18;
        p.drawText(QRect(8, y, 140, 16), Qt::AlignLeft, QStringLiteral("Item %1 x %2").arg(i + 1).arg(i % 4 + 1));
        p.drawText(QRect(150, y, 68, 16), Qt::AlignRight, QString::number((i + 1) * 12500));
        p.drawLine(8, y + 16, 218, y + 16);
    }
    // Ending the painter completes the PDF, so it must come before the bytes are returned.
    p.end();
    return bytes;
}

void wholeJobFromRollPdf(benchmark::State &state)
{
    const QByteArray pdf = rollPdf();
    for (auto _ : state) {
        auto job = EscPosJob::fromPdf(pdf);
        benchmark::DoNotOptimize(job);
    }
}
BENCHMARK(wholeJobFromRollPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when the application object is constructed, so this must come first;
    // a value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
