// Document building speed: a 30-line A4 invoice from the bill to PDF bytes (fonts already
// loaded), the 80 mm roll, the kitchen ticket and the invoice picture.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "common/img/invoice_image_builder.h"
#include "common/pdf/pdf_invoice_api.h"

namespace {

Bill thirtyLines()
{
    Bill b;
    b.billNumber = 42;
    for (int i = 0; i < 30; ++i) {
        Purchase p;
        p.wareName = QStringLiteral("کالای شماره ") + QString::number(i);
        p.wareId = QString::number(i);
        p.quantity = 1 + i % 4;
        p.price = 10000 + 250 * i;
        p.sale = p.price;
        p.unit = QStringLiteral("piece");
        p.description = i % 3 ? QString() : QStringLiteral("بدون شکر");
        b.purchases.append(p);
    }
    return b;
}

ShopInfo shop()
{
    ShopInfo s;
    s.shopName = QStringLiteral("کافه نمونه");
    s.address = QStringLiteral("تهران");
    s.currencyCode = QStringLiteral("ریال");
    return s;
}

void run(benchmark::State &state, const QString &pageSize)
{
    InvoicePrintModel settings;
    settings.pageSize = pageSize;
    const Bill bill = thirtyLines();
    { // fonts loaded once, as in the running program
        PdfInvoiceApi warm(bill, shop());
        warm.setSettingsLoader([settings] { return settings; });
        warm.generateConfiguredPdf();
    }
    for (auto _ : state) {
        PdfInvoiceApi api(bill, shop());
        api.setSettingsLoader([settings] { return settings; });
        benchmark::DoNotOptimize(api.generateConfiguredPdf());
    }
}

void BM_InvoiceA4_30Lines(benchmark::State &state) { run(state, QStringLiteral("pA4")); }
void BM_InvoiceRoll80_30Lines(benchmark::State &state) { run(state, QStringLiteral("p80mm")); }

void BM_KitchenTicket(benchmark::State &state)
{
    const Bill bill = thirtyLines();
    for (auto _ : state) {
        PdfInvoiceApi api(bill, shop());
        benchmark::DoNotOptimize(api.generateOrderPdf(true));
    }
}

void BM_InvoiceImage80(benchmark::State &state)
{
    const Bill bill = thirtyLines();
    for (auto _ : state) {
        InvoiceImageBuilder builder(bill, InvoicePrintModel(), shop());
        benchmark::DoNotOptimize(builder.render());
    }
}

} // namespace

BENCHMARK(BM_InvoiceA4_30Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceRoll80_30Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitchenTicket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceImage80)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
