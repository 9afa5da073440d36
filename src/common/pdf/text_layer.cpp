/*
 * Records painted text as runs of one direction and writes it into a finished PDF as an invisible,
 * searchable layer. While a Recording is alive on a thread, painting code finds its layer through
 * active() and feeds it lines; ICU bidi levels split those into runs, each kept on the current
 * page with a transform to page points. Once the PDF bytes exist, appendTo parses their
 * cross-reference table, puts every page's runs in reading order, and builds content streams, Type
 * 3 fonts and character maps. These go after the old bytes as an incremental update. Pages are
 * matched by position, so newPage must have been called once per PDF page.
 */
#include "common/pdf/text_layer.h"

#include <QGlyphRun>
#include <QHash>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unicode/ubidi.h>

namespace doc {

namespace {

// One pointer per thread, so painting on two threads records into separate layers. It is not owned
// here: the layer has to outlive its Recording.
thread_local TextLayer *activeLayer = nullptr;

// Marks that only steer the direction of what is drawn: no reader should get them.
bool isDirectionMark(char16_t u)
{
    // In order: the left-to-right, right-to-left and Arabic letter marks, then the embedding and
    // override controls, then the isolates.
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// The embedding level of every UTF-16 unit of `text`, laid out as one paragraph.
std::vector<quint8> levelsOf(const QString &text, Qt::LayoutDirection paragraph)
{
    const int32_t length = int32_t(text.size());
    // Prefilled with the paragraph's own level (1 for right to left, 0 for left to right), so if
    // ICU fails the text still comes back as one run in the paragraph's direction.
    std::vector<quint8> levels(size_t(length), paragraph == Qt::RightToLeft ? 1 : 0);
    if (length == 0)
        return levels;
    UErrorCode status = U_ZERO_ERROR;
    UBiDi *bidi = ubidi_openSized(length, 0, &status);
    // ICU refers to the text's buffer without copying it, so `text` must stay unchanged until the
    // levels are read.
    if (U_SUCCESS(status))
        ubidi_setPara(bidi, reinterpret_cast<const UChar *>(text.utf16()), length,
                      paragraph == Qt::RightToLeft ? UBIDI_RTL : UBIDI_LTR, nullptr, &status);
    // The array belongs to `bidi`, which is why it is copied out before ubidi_close.
    const UBiDiLevel *found = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
    if (found && U_SUCCESS(status))
        std::copy(found, found + length, levels.begin());
    if (bidi)
        ubidi_close(bidi);
    return levels;
}

// Walks [from, to) and closes a run wherever the level changes. Levels 1 1 1 2 2 give a
// right-to-left run of three units and a left-to-right run of two, since an odd level means right
// to left. Ranges index the whole text, not the part from `from`.
std::vector<DirectionRun> runsOf(const QString &text, const std::vector<quint8> &levels, int from, int to)
{
    std::vector<DirectionRun> runs;
    int start = -1, last = -1;
    quint8 level = 0;
    // Ends the open run, if there is one, after trimming white space and marks from both ends. A
    // run of nothing but white space is trimmed to zero length and dropped.
    auto close = [&] {
        if (start < 0)
            return;
        int a = start, b = last + 1; // [a, b)
        while (a < b && (text.at(a).isSpace() || isDirectionMark(text.at(a).unicode())))
            ++a;
        while (b > a && (text.at(b - 1).isSpace() || isDirectionMark(text.at(b - 1).unicode())))
            --b;
        if (b > a)
            runs.push_back({a, b - a, (level & 1) != 0});
        start = -1;
    };
    for (int i = from; i < to; ++i) {
        // A mark neither starts, extends nor splits a run, whatever its level. One in the middle
        // stays inside the returned range, and TextLayer::add strips it from the text later.
        if (isDirectionMark(text.at(i).unicode()))
            continue;
        // Compares the full level, not just its parity, so neighbouring runs at levels 0 and 2
        // stay separate although both read left to right.
        if (start >= 0 && levels[size_t(i)] != level)
            close();
        if (start < 0) {
            start = i;
            level = levels[size_t(i)];
        }
        last = i;
    }
    close();
    return runs;
}

// ---- writing ---------------------------------------------------------------------------

QByteArray num(double v)
{
    // Also catches tiny negatives, which would otherwise print as "-0.000" and be trimmed to "-0".
    if (std::abs(v) < 0.0005)
        return "0";
    // Fixed notation, because PDF numbers have no exponent form.
    QByteArray t = QByteArray::number(v, 'f', 3);
    // Needs a '.' to go on, so zeros of the whole part survive: "100.000" ends as "100", "12.500"
    // as "12.5".
    while (t.contains('.') && (t.endsWith('0') || t.endsWith('.')))
        t.chop(1);
    return t;
}

// Four hex digits per UTF-16 unit, high byte first, as a ToUnicode map wants them: U+067E gives
// "067E", and a surrogate pair gives eight digits.
QByteArray hex16(const QString &s)
{
    QByteArray out;
    for (QChar c : s)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

// The code points of a text, each as its UTF-16 units.
QStringList codePoints(const QString &s)
{
    QStringList out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A pair stays together so that it gets one code and one map entry; a lone surrogate falls
        // through and becomes an entry of its own.
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out.append(s.mid(i, 2));
            ++i;
        } else {
            out.append(QString(s.at(i)));
        }
    }
    return out;
}

// The objects of a PDF written by QPdfWriter that an update of its pages needs.
struct ParsedPdf {
    // Filled from the entries marked "n"; free objects are left out, so object() returns nothing
    // for them.
    std::map<int, qsizetype> offsets; // object number -> offset
    int size = 0;
    QByteArray root, info;
    qsizetype startXref = -1;
    std::vector<int> pages;

    QByteArray object(const QByteArray &pdf, int number) const
    {
        auto it = offsets.find(number);
        if (it == offsets.end())
            return {};
        // The offset points at "12 0 obj", so the search steps over the two numbers, and `start +
        // 3` then skips the word "obj" itself.
        const qsizetype start = pdf.indexOf("obj", it->second);
        const qsizetype end = pdf.indexOf("endobj", start);
        if (start < 0 || end < 0)
            return {};
        return pdf.mid(start + 3, end - start - 3).trimmed();
    }
};

// Reads the last cross-reference section, which must be a plain "xref" table, and takes the
// trailer and page list from there. It does not follow /Prev, and entries of /Kids count directly
// as pages, so the page tree has to be flat.
std::optional<ParsedPdf> parse(const QByteArray &pdf, QString *error)
{
    auto fail = [&](const char *why) -> std::optional<ParsedPdf> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    ParsedPdf p;
    const qsizetype sx = pdf.lastIndexOf("startxref");
    if (sx < 0)
        return fail("The PDF has no cross-reference table.");
    // "startxref" is nine characters long; the first line after it holds the offset, and splitting
    // at the newline drops the "%%EOF" behind it.
    p.startXref = pdf.mid(sx + 9, 32).trimmed().split('\n').value(0).trimmed().toLongLong();
    if (p.startXref <= 0 || p.startXref >= pdf.size() || !pdf.mid(p.startXref).startsWith("xref"))
        return fail("The PDF's cross-reference table is not where it says.");
    const qsizetype trailer = pdf.indexOf("trailer", p.startXref);
    if (trailer < 0)
        return fail("The PDF has no trailer.");
    const QList<QByteArray> lines = pdf.mid(p.startXref + 4, trailer - p.startXref - 4).split('\n');
    // `next` is the number of the object the coming entry describes, `left` how many entries the
    // current subsection still owes.
    int next = -1, left = 0;
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split(' ');
        // Two fields while no entries are owed form a subsection header: "3 2" says the next two
        // entries are objects 3 and 4.
        if (left == 0 && parts.size() == 2) {
            next = parts[0].toInt();
            left = parts[1].toInt();
            continue;
        }
        // Entries have three fields: offset, generation and "n" or "f". A free entry stores no
        // offset but still uses up a number, or the objects after it would be misnumbered.
        if (left > 0 && parts.size() >= 3) {
            if (parts[2] == "n")
                p.offsets[next] = parts[0].toLongLong();
            ++next;
            --left;
        }
    }
    const QByteArray dict = pdf.mid(trailer, sx - trailer);
    static const QRegularExpression sizeKey(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootKey(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression infoKey(QStringLiteral("/Info\\s+(\\d+\\s+\\d+\\s+R)"));
    const QString text = QString::fromLatin1(dict);
    p.size = sizeKey.match(text).captured(1).toInt();
    p.root = rootKey.match(text).captured(1).toLatin1();
    p.info = infoKey.match(text).captured(1).toLatin1();
    // Size is needed because new objects are numbered from it, and the root because the new
    // trailer must repeat it.
    if (p.size <= 0 || p.root.isEmpty())
        return fail("The PDF's trailer lacks its size or root.");

    // Goes from the catalog to /Pages to /Kids, whose order is the page order. If a step finds
    // nothing the list ends up empty, and appendTo then refuses the PDF by its page count.
    static const QRegularExpression ref(QStringLiteral("(\\d+)\\s+0\\s+R"));
    static const QRegularExpression pagesKey(QStringLiteral("/Pages\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression kidsKey(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
    const QString catalog = QString::fromLatin1(p.object(pdf, p.root.split(' ').value(0).toInt()));
    const int pagesNumber = pagesKey.match(catalog).captured(1).toInt();
    const QString pages = QString::fromLatin1(p.object(pdf, pagesNumber));
    const QString kids = kidsKey.match(pages).captured(1);
    for (auto it = ref.globalMatch(kids); it.hasNext();)
        p.pages.push_back(it.next().captured(1).toInt());
    return p;
}

// A run with its extent worked out in page points, y growing downwards, so that runs recorded
// under different transforms can be compared.
struct Placed {
    TextLayer::Run run;
    double x0 = 0, x1 = 0, y = 0, size = 0; // on the page
    bool straight = true;                   // neither turned nor slanted
    double stretch = 1;                     // how much wider than its codes the run is drawn
};

// Maps both ends of the baseline to the page. Taking the smaller and larger x keeps x0 <= x1 even
// under a mirroring transform.
Placed place(const TextLayer::Run &run)
{
    Placed p{run};
    const QPointF a = run.toPage.map(QPointF(run.left, run.baseline));
    const QPointF b = run.toPage.map(QPointF(run.right, run.baseline));
    p.x0 = std::min(a.x(), b.x());
    p.x1 = std::max(a.x(), b.x());
    p.y = a.y();
    // True for plain positive scaling and shifting alone; readingOrder joins no other runs into a
    // shared line.
    p.straight = std::abs(run.toPage.m12()) < 1e-9 && std::abs(run.toPage.m21()) < 1e-9 && run.toPage.m11() > 0
        && run.toPage.m22() > 0;
    // A straight run scales its type by the vertical factor; a turned or slanted one by the square
    // root of the area factor, since m22 alone says little there.
    p.size = run.size * (p.straight ? run.toPage.m22() : std::sqrt(std::abs(run.toPage.determinant())));
    const qsizetype codes = std::max<qsizetype>(1, run.text.size());
    // Each code is half an em wide in the layer's fonts. Ten units at size 12 take 60 points by
    // themselves, so a run drawn 90 points wide has a stretch of 1.5.
    p.stretch = p.size > 0 ? (p.x1 - p.x0) / (0.5 * p.size * double(codes)) : 1;
    return p;
}

} // namespace

// Null when no Recording is alive on the calling thread.
TextLayer *TextLayer::active() { return activeLayer; }

// Remembers the layer that was active before, so recordings can nest: the inner one takes over and
// the outer one resumes after it.
TextLayer::Recording::Recording(TextLayer &layer) : previous_(activeLayer) { activeLayer = &layer; }

// Restoring the saved pointer is right only if recordings end in reverse order of their start, on
// the thread that started them, as scoped objects do.
TextLayer::Recording::~Recording() { activeLayer = previous_; }

std::vector<DirectionRun> directionRuns(const QString &text, Qt::LayoutDirection paragraph, int from, int to)
{
    // A negative `to`, the default, or one past the end means the end of the text. Levels are
    // still worked out over the whole text, so a part gets the directions it has in context.
    if (to < 0 || to > text.size())
        to = int(text.size());
    return runsOf(text, levelsOf(text, paragraph), std::max(0, from), to);
}

void TextLayer::add(Run run)
{
    // Text recorded before any newPage opens the first page itself. A newPage called after that
    // starts a second page, which counts against the PDF's page total in appendTo.
    if (pages_.empty())
        newPage();
    QString kept;
    kept.reserve(run.text.size());
    for (QChar c : run.text)
        if (!isDirectionMark(c.unicode()))
            kept.append(c);
    run.text = kept;
    // Blank runs are not kept; gaps between runs get their spaces in readingOrder instead.
    if (!run.text.trimmed().isEmpty())
        pages_.back().push_back(std::move(run));
}

// Splits each line into runs and measures them from their glyphs. Levels are computed once for the
// whole text, because a line resolved alone could lose the context that decides its neutral
// characters.
void TextLayer::addLines(const QTextLayout &layout, int lines, const QPointF &origin, const QTransform &toDevice,
                         double size, Qt::LayoutDirection direction)
{
    const QString text = layout.text();
    const std::vector<quint8> levels = levelsOf(text, direction);
    // Qt applies the left factor first: block units to device units, then device units to page
    // points.
    const QTransform toPage = toDevice * deviceToPage_;
    for (int i = 0; i < lines && i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int from = line.textStart();
        const int to = std::min<int>(int(text.size()), from + line.textLength());
        for (const DirectionRun &r : runsOf(text, levels, from, to)) {
            double left = 0, right = 0;
            bool any = false;
            // One direction run may come back as several glyph runs, for instance when a fallback
            // font steps in, so the extent is the union of their boxes.
            for (const QGlyphRun &g : line.glyphRuns(r.start, r.length)) {
                const QRectF box = g.boundingRect();
                if (box.width() <= 0)
                    continue;
                left = any ? std::min(left, box.left()) : box.left();
                right = any ? std::max(right, box.right()) : box.right();
                any = true;
            }
            // Without any glyph that has width there is no place on the page to put the text, so
            // the run is skipped.
            if (!any)
                continue;
            Run run;
            run.text = text.mid(r.start, r.length);
            run.rightToLeft = r.rightToLeft;
            // Kept apart from the run's own direction: readingOrder uses it to decide which side a
            // line is read from, even for a Latin word in a Persian paragraph.
            run.rightToLeftParagraph = direction == Qt::RightToLeft;
            run.left = origin.x() + left;
            run.right = origin.x() + right;
            run.baseline = origin.y() + line.y() + line.ascent();
            run.size = size;
            run.toPage = toPage;
            add(std::move(run));
        }
    }
}

// Sorts runs by baseline, gathers them into lines, orders each line from its reading side and
// inserts spaces where runs or lines need parting. The input is left untouched.
std::vector<TextLayer::Run> TextLayer::readingOrder(const std::vector<Run> &page)
{
    std::vector<Placed> placed;
    placed.reserve(page.size());
    for (const Run &r : page)
        placed.push_back(place(r));
    // Stable, so runs on the same baseline keep the order in which they were recorded until the
    // line itself is sorted.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.y < b.y; });

    std::vector<Run> out;
    // At most one space goes in front of a run, so twice the count is enough.
    out.reserve(page.size() * 2);
    Placed lastOfLine;
    bool lastLineRightToLeft = true;
    size_t i = 0;
    while (i < placed.size()) {
        // One line: the runs whose baselines stand within a fraction of the type's size.
        size_t j = i + 1;
        // Each candidate is compared with the line's first run, not its neighbour, so small steps
        // cannot add up and pull in the next line. With sizes 12 and 10 the baselines may differ
        // by 4 points.
        if (placed[i].straight)
            while (j < placed.size() && placed[j].straight
                   && std::abs(placed[j].y - placed[i].y) <= 0.4 * std::min(placed[i].size, placed[j].size))
                ++j;
        std::vector<Placed> line(placed.begin() + qsizetype(i), placed.begin() + qsizetype(j));
        // The line's direction is a vote weighted by text length, so a short label cannot turn a
        // long line around; a tie goes to right to left.
        qsizetype rtl = 0, ltr = 0;
        for (const Placed &p : line)
            (p.run.rightToLeftParagraph ? rtl : ltr) += p.run.text.size();
        const bool rightToLeft = rtl >= ltr;
        // Right-to-left lines start from the largest right edge, left-to-right ones from the
        // smallest left edge.
        std::stable_sort(line.begin(), line.end(), [rightToLeft](const Placed &a, const Placed &b) {
            return rightToLeft ? a.x1 > b.x1 : a.x0 < b.x0;
        });
        if (!out.empty() && i > 0) {
            // A line that stands close under the one before it (a column's last line beside
            // another column's, a small line under a large one) is read by some readers as
            // the same line: the line before ends with a space, so the two never run together.
            const Placed &a = lastOfLine, &b = line.front();
            // A widely stretched run counts as larger type. With a size of 10 above and a size of
            // 12 stretched 2.25 times below, the reach is max(10, 12 × 1.5) = 18 points, and
            // baselines closer than that get a space.
            const double reach = std::max(a.size, b.size * std::sqrt(std::max(1.0, b.stretch)));
            if (a.straight && b.straight && b.y - a.y < reach && !a.run.text.endsWith(QLatin1Char(' '))
                && !b.run.text.startsWith(QLatin1Char(' '))) {
                Run space;
                space.text = QStringLiteral(" ");
                space.rightToLeftParagraph = lastLineRightToLeft;
                const double width = 0.25 * a.size;
                // The space goes just beyond the end of the earlier line: to its left when that
                // line reads right to left, otherwise to its right. Its coordinates are already
                // page points, so `toPage` stays the identity.
                space.left = lastLineRightToLeft ? a.x0 - width : a.x1;
                space.right = space.left + width;
                space.baseline = a.y;
                space.size = a.size;
                out.push_back(space);
            }
        }
        for (size_t k = 0; k < line.size(); ++k) {
            if (k > 0) {
                const Placed &a = line[k - 1], &b = line[k];
                // On a right-to-left line the earlier run stands to the right, so the gap reaches
                // from the next run's right edge to the earlier run's left edge.
                const double gapFrom = rightToLeft ? b.x1 : a.x1;
                const double gapTo = rightToLeft ? a.x0 : b.x0;
                const double size = std::min(a.size, b.size);
                // At size 10 a gap above 1.5 points gets a space, unless either neighbour already
                // supplies one at the join.
                if (gapTo - gapFrom > 0.15 * size && !a.run.text.endsWith(QLatin1Char(' '))
                    && !b.run.text.startsWith(QLatin1Char(' '))) {
                    // What stands apart on the page reads apart: a space fills the gap.
                    Run space;
                    space.text = QStringLiteral(" ");
                    space.rightToLeftParagraph = rightToLeft;
                    space.left = gapFrom;
                    space.right = gapTo;
                    space.baseline = a.y;
                    space.size = size;
                    out.push_back(space);
                }
            }
            out.push_back(line[k].run);
        }
        lastOfLine = line.back();
        lastLineRightToLeft = rightToLeft;
        i = j;
    }
    return out;
}

// Gathers new and changed objects in `written` and joins them to `pdf` in one step at the end, so
// every failure returns with the bytes unchanged.
bool TextLayer::appendTo(QByteArray &pdf, QString *error) const
{
    bool anyText = false;
    for (const auto &page : pages_)
        anyText = anyText || !page.empty();
    // Nothing was recorded, so the PDF stays as it is and is not even parsed.
    if (!anyText)
        return true;
    const std::optional<ParsedPdf> parsed = parse(pdf, error);
    if (!parsed)
        return false;
    // Runs are tied to pages by index alone; a differing count would put text on the wrong page.
    if (parsed->pages.size() != pages_.size()) {
        if (error)
            *error = QStringLiteral("The PDF has %1 pages, its text %2.").arg(parsed->pages.size()).arg(pages_.size());
        return false;
    }

    // /Size is one above the highest object number in use, so numbering from it cannot collide
    // with an existing object.
    int nextNumber = parsed->size;
    // Ordered by number, which the cross-reference section relies on to find consecutive
    // stretches. Existing pages and resources keep their numbers here, and so replace their old
    // versions.
    std::map<int, QByteArray> written; // object number -> body (between "obj" and "endobj")
    auto stream = [](const QByteArray &data, bool compress, const QByteArray &extra = {}) {
        // qCompress puts a four-byte length before the zlib data; FlateDecode expects the zlib
        // data alone.
        QByteArray body = compress ? qCompress(data, 9).mid(4) : data;
        QByteArray dict = "<< /Length " + QByteArray::number(body.size());
        if (compress)
            dict += " /Filter /FlateDecode";
        return dict + extra + " >>\nstream\n" + body + "\nendstream";
    };

    // The characters of the layer: a code each, 255 to a font.
    QHash<QString, int> codes; // code point -> index from 0
    QStringList chars;
    // Hands out indices in order of first use, shared by all pages, so a character has the same
    // font and code wherever it appears.
    auto codeOf = [&](const QString &c) {
        auto it = codes.constFind(c);
        if (it != codes.constEnd())
            return *it;
        const int index = int(chars.size());
        chars.append(c);
        codes.insert(c, index);
        return index;
    };
    auto fontName = [](int font) { return QByteArray("/VRText") + QByteArray::number(font + 1); };

    // One shared stream holding "q", placed before each updated page's own content. The "Q" that
    // opens the text stream undoes whatever transform or clip that content left behind.
    const int openNumber = nextNumber++;
    written[openNumber] = stream("q\n", false);
    // A set, because pages may share one resources object, which must receive the font entries
    // once.
    std::set<int> resources;
    std::vector<std::pair<int, QByteArray>> pageDicts;

    static const QRegularExpression contentsKey(QStringLiteral("/Contents\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression resourcesKey(QStringLiteral("/Resources\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression boxKey(QStringLiteral("/MediaBox\\s*\\[([^\\]]*)\\]"));
    for (size_t index = 0; index < pages_.size(); ++index) {
        // A page without text gets no new version; its old object stays in force.
        if (pages_[index].empty())
            continue;
        const int pageNumber = parsed->pages[index];
        const QByteArray dict = parsed->object(pdf, pageNumber);
        const QString text = QString::fromLatin1(dict);
        const QRegularExpressionMatch contents = contentsKey.match(text);
        const QRegularExpressionMatch res = resourcesKey.match(text);
        const QStringList box = boxKey.match(text).captured(1).simplified().split(QLatin1Char(' '));
        // The page must name its contents and resources by a single reference each and carry its
        // own MediaBox, since the rewriting below works on exactly that form.
        if (!contents.hasMatch() || !res.hasMatch() || box.size() != 4) {
            if (error)
                *error = QStringLiteral("A page of the PDF is not one this can add text to.");
            return false;
        }
        const double top = box[3].toDouble();
        // Page points from the top left to the page's own space, from the bottom left.
        const QTransform toPdf(1, 0, 0, -1, 0, top);

        // Text mode 3 neither fills nor strokes: the text can be selected and searched but is not
        // seen.
        QByteArray content = "Q\nBT\n3 Tr\n";
        for (const Run &run : readingOrder(pages_[index])) {
            QStringList points = codePoints(run.text);
            // A left-to-right run that begins or ends in a neutral character ("Cold & Hot
            // <b>Drink</b>", "Latte (L)"): readers that order a line by its letters' classes
            // (and take a page of Persian as right to left, whatever the line's own
            // direction) would move that character across the run to the line's side. A left-to-right mark (no glyph, dropped by every search) holds it in.
            // Runs of figures and marks alone are left as they are.
            const auto direction = [](const QString &point) { return QChar::direction(point.toUcs4().value(0)); };
            const auto neutral = [&](const QString &point) {
                const QChar::Direction d = direction(point);
                return d != QChar::DirL && d != QChar::DirEN && d != QChar::DirAN && d != QChar::DirR && d != QChar::DirAL;
            };
            if (!run.rightToLeft
                && std::any_of(points.cbegin(), points.cend(), [&](const QString &p) { return direction(p) == QChar::DirL; })) {
                // "Latte (L)" ends in a neutral bracket and gets a mark after it. The mark becomes
                // a code like any other, so it counts in `points.size()` when the width is shared
                // out below.
                if (neutral(points.last()))
                    points.append(QString(QChar(0x200E)));
                if (neutral(points.first()))
                    points.prepend(QString(QChar(0x200E)));
            }
            if (points.isEmpty())
                continue;
            // The lower bound keeps the text matrix from collapsing to zero width.
            const double width = std::max(0.01, run.right - run.left);
            // Every code is half an em wide; the run is scaled along its line to its drawn width.
            const double stretch = width / (0.5 * run.size * double(points.size()));
            const QTransform t = run.toPage * toPdf;
            // Subtracting the mapped origin removes the shift and leaves the pure direction and
            // scale of one unit along the line. `up` uses -1 because y grows downwards in the
            // run's units.
            const QPointF along = t.map(QPointF(1, 0)) - t.map(QPointF(0, 0));
            const QPointF up = t.map(QPointF(0, -1)) - t.map(QPointF(0, 0));
            const QByteArray size = num(run.size);
            QByteArray ops;
            // A left-to-right run is one string from its left end. A right-to-left run keeps
            // its characters in logical order, each placed on its own from the run's right
            // end leftwards, as the letters stand on the page; each is drawn a little wider
            // than its step so that no reader sees a gap between two letters of a word.
            const double step = width / double(points.size());
            const double grow = run.rightToLeft ? 1.02 : 1.0;
            // Sets the text matrix so that the next string starts at `x` on the baseline. Ten
            // codes of size 12 take 60 units by themselves; for a drawn width of 48 the stretch is
            // 0.8.
            auto place = [&](double x) {
                const QPointF at = t.map(QPointF(x, run.baseline));
                ops += num(along.x() * stretch * grow) + ' ' + num(along.y() * stretch * grow) + ' ' + num(up.x()) + ' '
                    + num(up.y()) + ' ' + num(at.x()) + ' ' + num(at.y()) + " Tm\n";
            };
            // Placed once; the widths of the codes then carry the string to its right end.
            if (!run.rightToLeft)
                place(run.left);
            int font = -1;
            QByteArray shown;
            auto flush = [&] {
                if (!shown.isEmpty())
                    ops += '<' + shown + "> Tj\n";
                shown.clear();
            };
            for (qsizetype k = 0; k < points.size(); ++k) {
                const int code = codeOf(points[k]);
                // Index 300 lies in font 1, named /VRText2, as code 300 % 255 + 1 = 46, written
                // 2E. Pending codes are flushed first because they belong to the font set before;
                // starting at -1 forces a font before the first string.
                if (code / 255 != font) {
                    flush();
                    font = code / 255;
                    ops += fontName(font) + ' ' + size + " Tf\n";
                }
                // With a right end of 100, a width of 30 and three characters, they start at 90,
                // 80 and 70. The flush shows the previous character under its own matrix before a
                // new one is set.
                if (run.rightToLeft) {
                    flush();
                    place(run.right - double(k + 1) * step);
                }
                shown += QByteArray::number(code % 255 + 1, 16).rightJustified(2, '0').toUpper();
            }
            flush();
            content += ops;
        }
        content += "ET\n";
        const int contentNumber = nextNumber++;
        written[contentNumber] = stream(content, true);
        QByteArray newDict = dict;
        const QByteArray oldContents = contents.captured(0).toLatin1();
        // The single reference becomes an array of three: the shared "q", the page's old content,
        // the new text. The old stream itself is not touched.
        newDict.replace(oldContents, "/Contents [" + QByteArray::number(openNumber) + " 0 R "
                                         + contents.captured(1).toLatin1() + " 0 R "
                                         + QByteArray::number(contentNumber) + " 0 R]");
        pageDicts.emplace_back(pageNumber, newDict);
        resources.insert(res.captured(1).toInt());
    }

    // The fonts: a code for every character, each an empty glyph half an em wide, that
    // maps back to its character alone.
    const int fontCount = int((chars.size() + 254) / 255);
    const int procNumber = nextNumber++;
    // The glyph procedure shared by all codes: it declares a width of 500 and a bounding box, and
    // paints nothing.
    written[procNumber] = stream("500 0 0 -200 500 800 d1\n", false);
    QByteArray fontEntries;
    for (int font = 0; font < fontCount; ++font) {
        const int first = font * 255;
        const int count = int(std::min<qsizetype>(255, chars.size() - first));
        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
        // A bfchar block may hold at most 100 entries, so 255 codes are written as 100, 100 and
        // 55.
        for (int from = 0; from < count; from += 100) {
            const int n = std::min(100, count - from);
            cmap += QByteArray::number(n) + " beginbfchar\n";
            for (int k = from; k < from + n; ++k)
                cmap += '<' + QByteArray::number(k + 1, 16).rightJustified(2, '0').toUpper() + "> <"
                    + hex16(chars[first + k]) + ">\n";
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        const int cmapNumber = nextNumber++;
        written[cmapNumber] = stream(cmap, true);
        QByteArray procs, names, widths;
        // Codes run from 1, matching the + 1 in the content streams; code 0 stays unused.
        for (int k = 1; k <= count; ++k) {
            procs += "/g" + QByteArray::number(k) + ' ' + QByteArray::number(procNumber) + " 0 R ";
            names += "/g" + QByteArray::number(k) + ' ';
            widths += "500 ";
        }
        const int fontNumber = nextNumber++;
        // A width of 500 under a matrix of 0.001 is half an em. The factor 0.5 in the stretch
        // calculations depends on this, so the two must change together.
        written[fontNumber] = "<< /Type /Font /Subtype /Type3 /FontBBox [0 -200 500 800]"
                              " /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << "
            + procs + ">> /Encoding << /Type /Encoding /Differences [1 " + names + "] >> /FirstChar 1 /LastChar "
            + QByteArray::number(count) + " /Widths [" + widths + "] /Resources << >> /ToUnicode "
            + QByteArray::number(cmapNumber) + " 0 R >>";
        fontEntries += fontName(font) + ' ' + QByteArray::number(fontNumber) + " 0 R ";
    }

    for (int number : resources) {
        QByteArray dict = parsed->object(pdf, number);
        const qsizetype font = dict.indexOf("/Font");
        const qsizetype open = font >= 0 ? dict.indexOf("<<", font) : -1;
        // Entries go at the front of the font dictionary found there, leaving the page's own fonts
        // in place; without one, a new dictionary is added before the closing brackets.
        if (open >= 0) {
            dict.insert(open + 2, ' ' + fontEntries);
        } else {
            const qsizetype end = dict.lastIndexOf(">>");
            if (end < 0) {
                if (error)
                    *error = QStringLiteral("A page's resources in the PDF are not a dictionary.");
                return false;
            }
            dict.insert(end, "/Font << " + fontEntries + ">>\n");
        }
        written[number] = dict;
    }
    for (const auto &[number, dict] : pageDicts)
        written[number] = dict;

    // The update: the new and changed objects, their cross-reference section, a trailer
    // pointing back to the one before.
    QByteArray update = "\n";
    std::map<int, qsizetype> at;
    for (const auto &[number, body] : written) {
        // Offsets count from the start of the whole file, hence the size of the old bytes plus
        // what the update holds so far.
        at[number] = pdf.size() + update.size();
        update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const qsizetype xref = pdf.size() + update.size();
    update += "xref\n";
    // Each stretch of consecutive numbers becomes a subsection: objects 5, 9, 40 and 41 give the
    // headers "5 1", "9 1" and "40 2".
    for (auto it = at.begin(); it != at.end();) {
        auto end = it;
        int count = 0;
        while (end != at.end() && end->first == it->first + count) {
            ++end;
            ++count;
        }
        update += QByteArray::number(it->first) + ' ' + QByteArray::number(count) + '\n';
        // An entry must be exactly 20 bytes, which is why there is a space before the newline.
        for (; it != end; ++it)
            update += QByteArray::number(it->second).rightJustified(10, '0') + " 00000 n \n";
    }
    // `nextNumber` has moved past the last object added, so it is the new /Size.
    update += "trailer\n<< /Size " + QByteArray::number(nextNumber) + " /Root " + parsed->root;
    if (!parsed->info.isEmpty())
        update += " /Info " + parsed->info;
    // /Prev leads readers to the earlier table for every object this update does not replace.
    update += " /Prev " + QByteArray::number(parsed->startXref) + " >>\nstartxref\n" + QByteArray::number(xref)
        + "\n%%EOF\n";
    pdf += update;
    return true;
}

} // namespace doc
