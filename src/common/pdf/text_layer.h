#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <vector>

class QTextLayout;

namespace doc {

// What a PDF gives when it is copied, searched or read aloud: the text of its pages as
// the letters that were typed, in reading order, independent of the glyphs drawn for them
// (joined forms, lam-alef, mirrored brackets).
//
// The drawn glyphs of a document carry no text. While the pages are painted, each line of
// text is recorded here as runs of one direction; afterwards the runs are written into the
// PDF as invisible text in a font of its own: every character a code of its own that maps
// back to that one character, nothing else. A line's runs are written in reading order
// (right to left on a Persian line), each run's characters in logical order. A
// left-to-right run is one string from its left end; in a right-to-left run each character
// is placed on its own, from the run's right end leftwards, where its letter stands on the
// page, so that readers which put a line in order by position and readers which keep the
// file's order both read it as typed. No run carries an actual text. Runs of one line that
// stand apart (table cells, a label and its value) are parted by a space, and so is a line
// from the one before it when the two stand so close that a reader may take them for one.
//
//   TextLayer layer;
//   { TextLayer::Recording on(layer); ... paint the pages, layer.newPage() before each ... }
//   layer.appendTo(pdfBytes);
class TextLayer {
public:
    // `deviceToPage` takes the painter's device units to page points.
    explicit TextLayer(QTransform deviceToPage = {}) : deviceToPage_(deviceToPage) {}

    struct Run {
        QString text;            // logical order, direction controls left out
        bool rightToLeft = false;
        bool rightToLeftParagraph = true;
        double left = 0, right = 0; // extent along the line, in the block's units
        double baseline = 0;
        double size = 12;        // the type size drawn
        QTransform toPage;       // the block's units to page points, from the top left
    };

    // The layer that painting on this thread records into, or none.
    static TextLayer *active();
    class Recording {
    public:
        explicit Recording(TextLayer &layer);
        ~Recording();
        Recording(const Recording &) = delete;
        Recording &operator=(const Recording &) = delete;

    private:
        TextLayer *previous_;
    };

    void newPage() { pages_.emplace_back(); }
    void add(Run run);
    // The first `lines` lines of a laid-out text, drawn at `origin` by a painter whose
    // transform is `toDevice`.
    void addLines(const QTextLayout &layout, int lines, const QPointF &origin, const QTransform &toDevice,
                  double size, Qt::LayoutDirection direction);

    const std::vector<std::vector<Run>> &pages() const { return pages_; }
    // The runs of a page in the order they are written: lines from the top, each line in
    // reading order, with the spaces that part its runs.
    static std::vector<Run> readingOrder(const std::vector<Run> &page);

    // Appends the layer to a PDF as an update of its pages (the bytes before stay as they
    // are). False with `error` set when the PDF is not one this can update.
    bool appendTo(QByteArray &pdf, QString *error = nullptr) const;

private:
    QTransform deviceToPage_;
    std::vector<std::vector<Run>> pages_;
};

// The runs of one embedding level in `text`, laid out as a paragraph of the given
// direction: {start, length, right to left}, in logical order. Direction controls are left
// out and so is white space at the ends of a run.
struct DirectionRun {
    int start = 0;
    int length = 0;
    bool rightToLeft = false;
};
std::vector<DirectionRun> directionRuns(const QString &text, Qt::LayoutDirection paragraph, int from = 0, int to = -1);

} // namespace doc
