#pragma once

// The stores the benches run on, put into the open boxes.
//
//   plain:     2,000 bare items; 50,000 orders of two bare item copies and one payment.
//   realistic: a cafe's two years at about 70 orders a day, every record made by the
//              program's own forms and states (cafe_fill.h): 200 raw wares and 500 menu
//              items at their own prices and levels, each with a recipe of 3 raw wares,
//              pictures, tags and its price history; 1,000 customers (a quarter of them
//              suppliers), 10,000 bills, 5,000 expenses and incomes, and 50,000 orders at
//              tables and for take-away, paid in every way, the last 20 still open and one
//              order in 40 unpaid and one in 40 half paid (the board's cards).

#include <QString>

#include <memory>

class QTemporaryDir;
class StartUp;

namespace BenchStore {

enum class Kind { plain, realistic };

// Takes "--store=plain" or "--store=realistic" out of the arguments (plain by default).
Kind kindFromArguments(int &argc, char **argv);
const char *name(Kind kind);

// Opens the program's boxes as the program starts, with its folders in `dir`; none when
// the start fails. The boxes stay open while the result lives.
std::unique_ptr<StartUp> openStore(const QTemporaryDir &dir);

// Fills the open boxes; `images` JPEG item pictures of about 20 KB go into the items
// image folder.
void fill(Kind kind, int orders = 50000, int images = 500);

// The store of a part of the two years (0.25 is about the first half year): its orders, bills,
// expenses and customers scaled by `part`, the menu and the raw wares whole.
void fillPart(Kind kind, double part, int images = 500);

// The box files of a store filled before (the folder `from`) copied into the folder the
// program opens its boxes from, its folders in `dir` as openStore puts them, with the
// record of its fill; false (and said on the error output) when there were none or a
// copy failed.
bool copyStore(const QTemporaryDir &dir, const QString &from);

// What a fill of `kind` puts in a store, in a line (the benches' headers print it).
QString describe(Kind kind);
// The same with the counts of a fill.
QString fillText(Kind kind, int orders, int bills, int expenses, int customers);

// Writes `text` as the fill of the store whose box folder is `boxFolder` (fill() and
// fillPart() write it themselves when the boxes are in the program's store folder).
bool noteFill(const QString &boxFolder, const QString &text);

// The fill of the store whose box folder is `boxFolder`, as written beside the folder
// when it was filled (the file "<boxFolder>.fill"); a store without that file says so.
QString fillOf(const QString &boxFolder);

// The fill of the store the program's boxes are opened from (openStore, copyStore).
QString openedFill();

// Takes "--NAME=VALUE" (or "--NAME" alone, giving `alone`) out of the arguments; empty
// when absent.
QString optionFromArguments(int &argc, char **argv, const char *name, const char *alone = "");

// A line of this process's /proc/self/status in KB ("VmRSS", "RssAnon", "RssFile",
// "RssShmem"); 0 when it cannot be read.
long statusKb(const char *field);

} // namespace BenchStore
