// The ware-list settings screen: its top, its sections further down, a hand-picked list
// and the social template's buttons.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include "common/pdf_grok/print_screen/print_screen.h"
#include "main_window.h"
#include "models/ware.h"
#include "shot_registry.h"

namespace {

// Opens the ware-list settings route with made-up wares and takes it at several scroll positions.
// The wares and the chosen group travel as the route argument, so no stored data is needed. A step
// first waits for the screen, then toggles sections, waits again for the new layout and scrolls
// last, because the scroll range depends on which sections are open. The steps return null, as the
// screen lies inside the main window.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    // Runs on the clock and not until the queue is empty, so timers and animations that start
    // later within the wait still get their turn.
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Names repeat after seven while the category alternates, so a repeat lands in the other category:
// ware 0 is a hot drink at 85000, and ware 7 has the same name among the cakes at 85000 + 7 x 5000
// = 120000.
QList<Ware> sampleWares(int count)
{
    const QStringList names = {"اسپرسو", "کاپوچینو", "چای ماسالا", "کیک شکلاتی", "لاته", "موکا", "چیزکیک"};
    QList<Ware> out;
    for (int i = 0; i < count; ++i) {
        Ware w;
        w.wareName = names[i % names.size()];
        w.category = i % 2 ? QStringLiteral("کیک و دسر") : QStringLiteral("نوشیدنی گرم");
        w.sale = 85000 + i * 5000;
        out << w;
    }
    return out;
}

QVariant argument(int count, const QString &subGroup)
{
    QVariantMap map;
    map.insert(QStringLiteral("wares"), QVariant::fromValue(sampleWares(count)));
    map.insert(QStringLiteral("subGroup"), subGroup);
    return map;
}

// Waits before looking, to give the route time to build its screen. The result may be null, and
// the callers check it, since scrollTo does not.
PrintScreen *screenOf(MainWindow &w)
{
    settle(150);
    return w.findChild<PrintScreen *>();
}

void scrollTo(PrintScreen *screen, double fraction)
{
    QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
    // The fraction is of the scroll range, not of the page height: with a maximum of 1000, 0.3
    // scrolls to 300 and 1.0 to the very end.
    bar->setValue(int(bar->maximum() * fraction));
    settle(80);
}

const ShotArea printScreen{[](QList<Shot> &shots) {
    const QString route = QStringLiteral("/print-screen");
    // The two empty braces keep the places of the step and the cleanup, so that the argument lands
    // in its own field.
    shots << Shot{QStringLiteral("print-screen"), route, {}, {}, argument(12, QStringLiteral("همه"))};
    shots << Shot{QStringLiteral("print-screen-selected"), route, {}, {}, argument(7, QStringLiteral("selected"))};
    shots << Shot{QStringLiteral("print-screen-text-sizes"), route,
                  [](MainWindow &w) -> QWidget * {
                      if (PrintScreen *s = screenOf(w)) {
                          // These calls flip a section rather than set it, so the result depends
                          // on which sections are open when the screen appears.
                          s->toggleSection(0);
                          s->toggleSection(1);
                          s->toggleSection(2);
                          s->toggleSection(3);
                          s->toggleSection(4);
                          settle(80);
                          scrollTo(s, 0.3);
                      }
                      return nullptr;
                  },
                  {}, argument(12, QStringLiteral("همه"))};
    shots << Shot{QStringLiteral("print-screen-colours"), route,
                  [](MainWindow &w) -> QWidget * {
                      if (PrintScreen *s = screenOf(w)) {
                          s->toggleSection(0);
                          s->toggleSection(1);
                          s->toggleSection(5);
                          s->toggleSection(6);
                          s->toggleSection(7);
                          s->toggleSection(8);
                          settle(80);
                          // Comes after the wait above: until the toggled sections are laid out,
                          // the bar still has its old maximum and the fraction would land
                          // elsewhere.
                          scrollTo(s, 0.45);
                      }
                      return nullptr;
                  },
                  {}, argument(12, QStringLiteral("همه"))};
    shots << Shot{QStringLiteral("print-screen-images"), route,
                  [](MainWindow &w) -> QWidget * {
                      if (PrintScreen *s = screenOf(w)) {
                          s->toggleSection(0);
                          s->toggleSection(1);
                          s->toggleSection(6);
                          s->toggleSection(7);
                          s->toggleSection(8);
                          settle(80);
                          scrollTo(s, 1.0);
                      }
                      return nullptr;
                  },
                  {}, argument(12, QStringLiteral("همه"))};
}};

} // namespace
