#pragma once

// The stores the backup and analytics benches run on, put into the open boxes.
//
//   plain:     2,000 bare items; 50,000 orders of two bare item copies and one payment.
//   realistic: a cafe's two years: 2,000 items with recipes, 500 raw wares, 1,000
//              customers, 10,000 bills, 5,000 expenses and incomes, and 50,000 orders of
//              five whole item copies (recipe, prices, pictures, price history) with staff
//              user, customer and payments, about 11 KB of JSON each, dated over two
//              years.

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

// Fills the open boxes; `images` item pictures of 20 KB go into the items image folder.
void fill(Kind kind, int orders = 50000, int images = 500);

} // namespace BenchStore
