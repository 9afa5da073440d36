// Every Persian text the program shows keeps its zero-width non-joiners: the plural "ها",
// the verb prefix "می", compounds such as "پیش‌نمایش" or "پشتیبان‌گیری". The check reads
// the string literals of src/ (the interface tables of src/l10n among them) and fails on a
// form that lacks the non-joiner, naming the file, the line and what to write instead.

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>

#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace {

constexpr char16_t kZwnj = 0x200C;

// ------------------------------------------------------------------ literals of a source

struct Literal {
    QString file;
    int line = 0;
    QString text;
};

void appendCodePoint(QByteArray &out, uint cp)
{
    const char32_t c = char32_t(cp);
    out += QString::fromUcs4(&c, 1).toUtf8();
}

bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The string literals of a C++ source with their escapes decoded; literals that only
// whitespace or comments part are one text (as the compiler joins them), at the line of
// the first. Comments and character literals are left out.
QList<Literal> literalsOf(const QString &file, const QByteArray &src)
{
    QList<Literal> out;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = src.size();
    bool joinNext = false; // the last token was a literal: the next one continues its text
    auto next = [&](qsizetype k) { return k < n ? src.at(k) : '\0'; };
    while (i < n) {
        const char c = src.at(i);
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '/' && next(i + 1) == '/') {
            while (i < n && src.at(i) != '\n')
                ++i;
            continue;
        }
        if (c == '/' && next(i + 1) == '*') {
            i += 2;
            while (i < n && !(src.at(i) == '*' && next(i + 1) == '/')) {
                if (src.at(i) == '\n')
                    ++line;
                ++i;
            }
            i += 2;
            continue;
        }
        if (c == '\'') {
            ++i;
            while (i < n && src.at(i) != '\'' && src.at(i) != '\n')
                i += src.at(i) == '\\' ? 2 : 1;
            ++i;
            joinNext = false;
            continue;
        }
        if (c == '"') {
            // A prefix right before the quote: u8, u, U, L, and R for a raw literal.
            const bool raw = i > 0 && src.at(i - 1) == 'R';
            const int startLine = line;
            QByteArray bytes;
            ++i;
            if (raw) {
                const qsizetype open = src.indexOf('(', i);
                const QByteArray close = ')' + src.mid(i, open - i) + '"';
                const qsizetype end = src.indexOf(close, open);
                bytes = src.mid(open + 1, end - open - 1);
                line += int(bytes.count('\n'));
                i = end + close.size();
            } else {
                while (i < n && src.at(i) != '"' && src.at(i) != '\n') {
                    if (src.at(i) != '\\') {
                        bytes += src.at(i++);
                        continue;
                    }
                    const char e = next(i + 1);
                    i += 2;
                    switch (e) {
                    case 'n': bytes += '\n'; break;
                    case 't': bytes += '\t'; break;
                    case 'r': bytes += '\r'; break;
                    case '0': bytes += '\0'; break;
                    case 'u':
                    case 'U': {
                        const int len = e == 'u' ? 4 : 8;
                        appendCodePoint(bytes, src.mid(i, len).toUInt(nullptr, 16));
                        i += len;
                        break;
                    }
                    case 'x': {
                        qsizetype k = i;
                        while (k < n && std::isxdigit(static_cast<unsigned char>(src.at(k))))
                            ++k;
                        bytes += char(src.mid(i, k - i).toUInt(nullptr, 16));
                        i = k;
                        break;
                    }
                    default: bytes += e; break;
                    }
                }
                ++i;
            }
            const QString text = QString::fromUtf8(bytes);
            if (joinNext && !out.isEmpty())
                out.last().text += text;
            else
                out.append({file, startLine, text});
            joinNext = true;
            continue;
        }
        // Any other token ends a run of literals; an identifier is passed whole (so the
        // prefix of a literal, "u8" or "R", never starts a character literal).
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // A number, its digit separators too (1'000).
            while (i < n && (isIdentChar(src.at(i)) || src.at(i) == '.'
                             || (src.at(i) == '\'' && std::isxdigit(static_cast<unsigned char>(next(i + 1))))))
                ++i;
        } else if (isIdentChar(c)) {
            while (i < n && isIdentChar(src.at(i)))
                ++i;
            if (i < n && src.at(i) == '"')
                continue; // a literal's prefix: the literal decides whether it joins
        } else {
            ++i;
        }
        joinNext = false;
    }
    return out;
}

// ----------------------------------------------------------------------- the word check

bool isWordChar(QChar c) { return c.isLetter() || c.isMark() || c.unicode() == kZwnj; }

bool isArabicLetter(QChar c) { return c.isLetter() && c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; }

// A letter that joins the letter after it: the plural or a compound written right after
// such a letter runs into the word, and only a non-joiner keeps it apart.
bool joinsNext(QChar c)
{
    static const QString rightJoiningOnly = QStringLiteral("اآأإٱدذرزژوؤةء");
    return isArabicLetter(c) && !rightJoiningOnly.contains(c);
}

// Forms that lack their non-joiner, and how they are written. A form is found as whole
// words: "میزان" is no "می".
struct WrongForm {
    const char *wrong;
    const char *right;
};

const WrongForm kWrongForms[] = {
    {"پیشنمایش", "پیش‌نمایش"},
    {"پیش نمایش", "پیش‌نمایش"},
    {"پیشفرض", "پیش‌فرض"},
    {"پیش فرض", "پیش‌فرض"},
    {"پیشفاکتور", "پیش‌فاکتور"},
    {"پیش فاکتور", "پیش‌فاکتور"},
    {"پیشفاکتورها", "پیش‌فاکتورها"},
    {"پیش نیاز", "پیش‌نیاز"},
    {"پیشنیاز", "پیش‌نیاز"},
    {"پسزمینه", "پس‌زمینه"},
    {"پس زمینه", "پس‌زمینه"},
    {"بیرونبر", "بیرون‌بر"},
    {"بیرون بر", "بیرون‌بر"},
    {"اشتراک گزاری", "اشتراک‌گذاری"},
    {"اشتراکگزاری", "اشتراک‌گذاری"},
    {"اشتراک‌گزاری", "اشتراک‌گذاری"},
    {"بارگزاری", "بارگذاری"},
    {"انتخابشده", "انتخاب‌شده"},
    {"ثبتشده", "ثبت‌شده"},
    {"پرداختشده", "پرداخت‌شده"},
    {"فروختهشده", "فروخته‌شده"},
    {"بهصورت", "به‌صورت"},
    {"بههمراه", "به‌همراه"},
    {"جابهجا", "جابه‌جا"},
    {"جمعوجور", "جمع‌وجور"},
    {"تمامصفحه", "تمام‌صفحه"},
    {"راستچین", "راست‌چین"},
    {"چپچین", "چپ‌چین"},
    {"وسطچین", "وسط‌چین"},
    {"یکیدرمیان", "یکی‌درمیان"},
    {"تشکیلدهنده", "تشکیل‌دهنده"},
    {"نشاندهنده", "نشان‌دهنده"},
    {"هماکنون", "هم‌اکنون"},
    {"اندازهی", "اندازه‌ی"},
    {"شبکهی", "شبکه‌ی"},
    {"میلیمتر", "میلی‌متر"},
    {"میلیگرم", "میلی‌گرم"},
    {"میلی گرم", "میلی‌گرم"},
    {"سفارش گیر", "سفارش‌گیر"},
    {"آنها", "آن‌ها"},
    {"اینها", "این‌ها"},
    {"همینها", "همین‌ها"},
};

// Words that end as a compound does but are one word of their own, written joined by
// custom: "چشمگیر" (striking), "دستگیر" (arrested) and "غافلگیر" (surprised) are not
// "چشم", "دست" and "غافل" with "گیر" beside them as "سفارش‌گیر" is.
const QSet<QString> &ownCompoundEnd()
{
    static const QSet<QString> words{QStringLiteral("چشمگیر"), QStringLiteral("دستگیر"), QStringLiteral("غافلگیر"),
                                     QStringLiteral("جهانگیر"), QStringLiteral("زمینگیر")};
    return words;
}

// Words that start with "می" and end as a verb does, but are no verb: a figure, a name,
// a date. "میلیارد" is no "می" with "لیار" and "د".
const QSet<QString> &ownMi()
{
    static const QSet<QString> words{QStringLiteral("میلیارد"), QStringLiteral("میلاد"), QStringLiteral("میعاد"),
                                     QStringLiteral("میلیاردم")};
    return words;
}

// Words that end in "ها" of their own (no plural).
const QSet<QString> &ownHa()
{
    static const QSet<QString> words{QStringLiteral("تنها"), QStringLiteral("تنهایی"), QStringLiteral("نهایی"),
                                     QStringLiteral("انتها"), QStringLiteral("انتهای"), QStringLiteral("بها"),
                                     QStringLiteral("بهای")};
    return words;
}

struct Finding {
    QString found;
    QString right; // empty: a non-joiner where the space is, or before the suffix
};

QList<Finding> wrongFormsIn(const QString &text)
{
    QList<Finding> out;
    auto wholeWordsAt = [&](qsizetype at, qsizetype len) {
        return (at == 0 || !isWordChar(text.at(at - 1)))
            && (at + len == text.size() || !isWordChar(text.at(at + len)));
    };
    for (const WrongForm &f : kWrongForms) {
        const QString wrong = QString::fromUtf8(f.wrong);
        for (qsizetype at = text.indexOf(wrong); at >= 0; at = text.indexOf(wrong, at + 1))
            if (wholeWordsAt(at, wrong.size()))
                out.append({wrong, QString::fromUtf8(f.right)});
    }
    // A suffix or a compound's second part set apart by a space: "آیتم ها", "اشتراک گذاری".
    static const QRegularExpression spacedSuffix(QStringLiteral(
        "\\p{Arabic}\\p{M}* (ها|های|هایی|هایش|هایتان|هایشان|هایمان|گذاری|گزاری|گیری|بندی|سازی|رسانی|اندازی|"
        "آوری|دهنده|دهندگان|کننده|کنندگان)"
        "(?![\\p{L}\\p{M}\\x{200C}])"));
    // The indefinite "ای" set apart from a word that ends in a vowel: "مشتری ای".
    static const QRegularExpression spacedYe(
        QStringLiteral("[یه] ای(?![\\p{L}\\p{M}\\x{200C}])"));
    // The verb prefix set apart: "می شود", "نمی باشد".
    static const QRegularExpression spacedPrefix(QStringLiteral(
        "(?<![\\p{L}\\p{M}\\x{200C}])(ن?می) (?=\\p{Arabic})"));
    // The verb prefix run into its verb, whatever the verb: "میشود", "نمیخواهید",
    // "میچرخند". A verb is known by its personal ending (م, د, یم, ید, ند); the second
    // person singular's "ی" is left out, since adjectives end so too ("میهمانی", "میانی")
    // and the program addresses a person as "شما".
    static const QRegularExpression fusedPrefix(QStringLiteral(
        "(?<![\\p{L}\\p{M}\\x{200C}])ن?می[\\p{L}\\p{M}]{2,}(م|د|یم|ید|ند)(?![\\p{L}\\p{M}\\x{200C}])"));
    for (const QRegularExpression *rx : {&spacedSuffix, &spacedYe, &spacedPrefix})
        for (auto it = rx->globalMatch(text); it.hasNext();)
            out.append({it.next().captured(0), QString()});
    for (auto it = fusedPrefix.globalMatch(text); it.hasNext();) {
        const QString verb = it.next().captured(0);
        if (!ownMi().contains(verb))
            out.append({verb, QString()});
    }
    // A plural or a compound's second part run into a word that joins it: "آیتمها",
    // "پشتیبانگیری", "دستهبندیها".
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{M}\\x{200C}]+"));
    static const QRegularExpression fusedTail(QStringLiteral(
        "(گذاری|گزاری|گیری|بندی|سازی|رسانی|اندازی|آوری|دهنده|دهندگان|کننده|کنندگان|گیر)(ها|های|هایی)?$|"
        "(ها|های|هایی|هایش|هایتان|هایشان|هایمان)$"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (ownHa().contains(w) || ownCompoundEnd().contains(w))
            continue;
        const QRegularExpressionMatch tail = fusedTail.match(w);
        if (tail.hasMatch() && tail.capturedStart(0) > 1 && joinsNext(w.at(tail.capturedStart(0) - 1)))
            out.append({w, QString()});
    }
    return out;
}

// Texts that keep their bytes, each with its reason: another program or a stored file
// knows them as they are.
struct KeptText {
    const char *file; // path under src/
    const char *text;
    const char *why;
};

const KeptText kKept[] = {
    {"services/lan/server_provider.h", "لیست پیش نیاز های ارسال شده از سمت سرور",
     "the message of the ware list envelope, as order-takers already in use receive it"},
    {"services/lan/server_provider.h", "لیست آیتم های ارسال شده از سمت سرور",
     "the message of the item list envelope, as order-takers already in use receive it"},
    {"providers/ware_provider.h", "دسته پیشفرض",
     "the name and key of the default group stored in the category box, which items name"},
    {"screens/orders_screen/services/order_tools.cpp", "بیرونبر",
     "an order type as older stored orders hold it, read back as take-away"},
    {"models/user.cpp", "سفارشگیر",
     "the order-taker's role as user records and the shop's roles store it, and order-takers send it; "
     "shown with its non-joiner by UserEditorRules::shownRole"},
    {"screens/user_screen/services/user_editor_rules.cpp", "سفارشگیر",
     "the role the order-taker's edition stores in its user records, matched with the shop's roles (and "
     "recognised there to be shown with its non-joiner)"},
    {"screens/items_screen/services/record_form.cpp", "میلیگرم",
     "the weight unit as ware and item records store it; shown with its non-joiner"},
    {"constants/translators.cpp", "میلیگرم", "the stored weight unit, read back to be shown with its non-joiner"},
};

// The kept text a literal is, or -1.
int kept(const Literal &l)
{
    for (int k = 0; k < int(std::size(kKept)); ++k)
        if (l.file == QString::fromUtf8(kKept[k].file) && l.text == QString::fromUtf8(kKept[k].text))
            return k;
    return -1;
}

bool isPersian(const QString &text)
{
    for (const QChar c : text)
        if (isArabicLetter(c))
            return true;
    return false;
}

QList<Literal> programTexts()
{
    const QString root = QStringLiteral(VR_SOURCE_DIR);
    QList<Literal> all;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const Literal &l : literalsOf(path.mid(root.size() + 1), f.readAll()))
            if (isPersian(l.text))
                all.append(l);
    }
    return all;
}

QString report(const Literal &l, const Finding &f)
{
    return l.file + QLatin1Char(':') + QString::number(l.line) + QStringLiteral(": «") + f.found
        + (f.right.isEmpty() ? QStringLiteral("» lacks its zero-width non-joiner")
                             : QStringLiteral("» is written «") + f.right + QStringLiteral("»"))
        + QStringLiteral(" in «") + l.text + QStringLiteral("»");
}

// ------------------------------------------------------------------------------ tests

TEST(PersianWords, TheCheckFindsEachWrongFormAndPassesTheRightOnes)
{
    struct Case {
        const char *text;
        bool wrong;
    };
    const Case cases[] = {
        {"پیش‌نمایش", false},
        {"پیشنمایش", true},
        {"چاپ و پیش نمایش", true},
        {"لیست آیتم‌ها", false},
        {"لیست آیتم ها", true},
        {"آیتمها", true},
        {"کالاها", false}, // after a letter that joins nothing the non-joiner changes nothing
        {"بخش‌های اصلی", false},
        {"بخشهای اصلی", true},
        {"پشتیبان گیری و اشتراک گزاری", true},
        {"پشتیبان‌گیری و اشتراک‌گذاری", false},
        {"پشتیبانگیری", true},
        {"دستهبندی", true},
        {"بارگذاری", false},
        {"جلوگیری", false},
        {"این کار انجام می شود", true},
        {"انجام میشود", true},
        {"انجام می‌شود", false},
        {"نمی باشد", true},
        {"میزان و میز", false},
        {"تنها یک فاکتور نهایی", false},
        {"مشتری ای یافت نشد", true},
        {"بیرون بر", true},
        {"بیرون‌بر", false},
        {"اطلاع رسانی", true},
        {"راهاندازی سرور", true},
        {"راه‌اندازی سرور", false},
        // Compound endings after any word, set apart or run into it.
        {"مواد تشکیل دهنده (رسپی)", true},
        {"مواد تشکیل‌دهنده (رسپی)", false},
        {"توسعه دهنده", true},
        {"توسعه‌دهنده", false},
        {"نشاندهنده", true},
        {"لیست یاد آوری", true},
        {"چیزی برای یاد آوری نیست", true},
        {"لیست یادآوری", false}, // "د" joins nothing: "یادآوری" needs no non-joiner
        {"جمعآوری", true},
        {"جمع‌آوری", false},
        {"فناوری", false},
        {"سفارشگیر", true},
        {"سفارش گیر", true},
        {"ورود سفارش‌گیر", false},
        {"پرده درگیر است", false},
        {"فروش چشمگیر", false},
        {"تا گیر کرد", false},
        {"مصرفکننده", true},
        {"مصرف کننده", true},
        {"مصرف‌کنندگان", false},
        {"قیمتگذاری", true},
        {"قیمت‌گذاری", false},
        {"میلیگرم", true},
        {"میلی گرم", true},
        {"میلی‌گرم", false},
        // The verb prefix run into any verb; words that only begin so stay.
        {"چرخ میچرخند", true},
        {"نمیدانم", true},
        {"میتوانید", true},
        {"می‌چرخند", false},
        {"نمی‌دانم", false},
        {"میلیارد ریال", false},
        {"میهمانی و میانگین", false},
        {"میزان میلیون", false},
        {"میلاد", false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(!wrongFormsIn(text).isEmpty(), c.wrong) << c.text;
    }
}

TEST(PersianWords, LiteralsAreReadAsTheCompilerReadsThem)
{
    const QByteArray src = "// آیتم ها in a comment\n"
                           "/* پیشفرض\n in a block */ auto a = QStringLiteral(\"پیش\\u200cنمایش\");\n"
                           "auto b = u\"آیتم\" // cut\n"
                           "    \"\\u200cها\";\n"
                           "char c = '\"'; int d = 1'000; auto e = R\"x(آیتم ها \")x\";\n"
                           "auto f = \"\\xEF\\xB7\\xBC\";\n";
    const QList<Literal> got = literalsOf(QStringLiteral("x.cpp"), src);
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got.at(0).text, QStringLiteral("پیش\u200cنمایش"));
    EXPECT_EQ(got.at(0).line, 3);
    EXPECT_EQ(got.at(1).text, QStringLiteral("آیتم\u200cها"));
    EXPECT_EQ(got.at(1).line, 4);
    EXPECT_EQ(got.at(2).text, QStringLiteral("آیتم ها \""));
    EXPECT_EQ(got.at(2).line, 6);
    EXPECT_EQ(got.at(3).text, QString(QChar(0xFDFC)));
    EXPECT_FALSE(wrongFormsIn(got.at(1).text).size());
    EXPECT_TRUE(wrongFormsIn(got.at(2).text).size());
}

TEST(PersianWords, EveryTextTheProgramShowsHasItsNonJoiners)
{
    const QList<Literal> texts = programTexts();
    // The scan reaches the whole program, the interface tables too.
    ASSERT_GT(texts.size(), 1500);
    bool tables = false;
    for (const Literal &l : texts)
        tables = tables || l.file.startsWith(QStringLiteral("l10n/"));
    EXPECT_TRUE(tables);

    QStringList wrong;
    QSet<int> keptSeen;
    for (const Literal &l : texts) {
        if (const int k = kept(l); k >= 0) {
            keptSeen.insert(k);
            continue;
        }
        for (const Finding &f : wrongFormsIn(l.text))
            wrong << report(l, f);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " forms lack their non-joiner:\n"
                                 << wrong.join(QLatin1Char('\n')).toStdString();
    // Each text kept as it is still exists; a kept text gone from the code leaves the list.
    EXPECT_EQ(keptSeen.size(), qsizetype(std::size(kKept)));
}

} // namespace
