#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPainterPath>
#include <QTextLayout>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

// The document layout kit: plain blocks that measure themselves within a width and paint
// on any QPainter. One unit is one point in a PDF and one pixel on an image.
//
//   auto col = doc::column({doc::text("سلام", style), doc::rule()});
//   doc::Document d; d.flows.push_back(doc::Flow::multiPage(theme, {col}));
//   QByteArray pdf = d.toPdf();
namespace doc {

class Block;
using BlockPtr = std::shared_ptr<Block>;

// Placement along a row or a column.
enum class MainAlign { start, center, end, spaceBetween, spaceAround, spaceEvenly };
enum class CrossAlign { start, center, end, stretch };

struct Border {
    QColor color = Qt::black;
    double width = 0; // no line when 0 or less
    bool visible() const { return width > 0; }
};

// A linear gradient across a box, from `from` to `to` along the given direction
// (0 degrees: left to right, 90: top to bottom).
struct Gradient {
    QColor from;
    QColor to;
    double angle = 0;
};

struct Fill {
    std::optional<QColor> color;
    std::optional<Gradient> gradient;
    bool visible() const { return color.has_value() || gradient.has_value(); }
};

// Per-corner radii, clockwise from the top left.
struct Corners {
    double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    Corners() = default;
    Corners(double all) : topLeft(all), topRight(all), bottomRight(all), bottomLeft(all) {}
    Corners(double tl, double tr, double br, double bl) : topLeft(tl), topRight(tr), bottomRight(br), bottomLeft(bl) {}
    bool isZero() const { return topLeft <= 0 && topRight <= 0 && bottomRight <= 0 && bottomLeft <= 0; }
};

// Painting helpers shared by the blocks.
void paintFill(QPainter &p, const QRectF &rect, const Fill &fill, const Corners &corners);
void paintBorder(QPainter &p, const QRectF &rect, const Border &border, const Corners &corners);
QPainterPath roundedPath(const QRectF &rect, const Corners &corners);

class Block {
public:
    virtual ~Block() = default;
    // Lays the block out within `maxWidth` and gives its size. Called before paint.
    virtual QSizeF layout(double maxWidth) = 0;
    // The width the block wants without any limit (widest line of a text, ...).
    virtual double naturalWidth() = 0;
    // The narrowest width it takes without breaking a word or a figure (its widest word).
    virtual double unbreakableWidth() { return 0; }
    // Paints the block with its top-left corner at `at`, at the size of the last layout.
    virtual void paint(QPainter &p, const QPointF &at) const = 0;
    // Splits a laid-out block so that the first part fits in `height`; none when it cannot
    // be split there. The second part is none when everything fits.
    virtual std::optional<std::pair<BlockPtr, BlockPtr>> split(double width, double height);
    // A parent that stretches the block gives it a larger size after layout.
    virtual void stretchTo(const QSizeF &size) { size_ = size; }
    virtual bool isPageBreak() const { return false; }
    // The blocks inside, in their order (for walking a tree).
    virtual std::vector<BlockPtr> children() const { return {}; }
    QSizeF size() const { return size_; }

protected:
    QSizeF size_;
};

// ---- text -------------------------------------------------------------------------------

struct TextStyle {
    QStringList families;        // the first is used; the others are fallbacks
    double size = 12;
    int weight = 400;            // QFont weights: 400 regular, 700 bold
    bool italic = false;
    QColor color = Qt::black;
    bool strikeOut = false;
    TextStyle withSize(double s) const { TextStyle t = *this; t.size = s; return t; }
    TextStyle withColor(const QColor &c) const { TextStyle t = *this; t.color = c; return t; }
    TextStyle withWeight(int w) const { TextStyle t = *this; t.weight = w; return t; }
};

// Ends `line` of `text`, laid out with QTextOption::WordWrap in `width`, between two words:
// where the layout ended it inside a word (after a slash, a dash or a bracket: "</b>",
// "A-B"), the line ends after the last space before instead; a line of one word ends after
// the whole word. For text whose every word fits the width.
void breakBetweenWords(QTextLine &line, const QString &text, double width);

// Shaped by QTextLayout with design metrics, so it measures the same on every device.
// Direction controls that could reach past the text are dropped and emoji that no font
// can draw are left out; with `maxLines` a longer text ends its last line in an ellipsis.
class Text : public Block {
public:
    // `align` of 0 means the start of the direction (right for right-to-left).
    Text(QString text, TextStyle style, Qt::Alignment align = {},
         Qt::LayoutDirection direction = Qt::RightToLeft, int maxLines = 0);
    QSizeF layout(double maxWidth) override;
    double naturalWidth() override;
    double unbreakableWidth() override;
    void paint(QPainter &p, const QPointF &at) const override;
    int lineCount() const { return lines_; }
    // The lines the last layout shows, each as its text (ending in the ellipsis where cut).
    QStringList shownLines() const;
    const QString &text() const { return text_; }
    // What the last layout shows: the text, or its first lines ending in an ellipsis.
    QString shownText() const { return layout_ ? layout_->text() : text_; }
    const TextStyle &style() const { return style_; }
    Qt::Alignment horizontalAlignment() const;

private:
    QString text_;
    TextStyle style_;
    Qt::Alignment align_;
    Qt::LayoutDirection direction_;
    int maxLines_;
    int lines_ = 0;
    double laidWidth_ = 0;
    std::optional<double> natural_, unbreakable_;
    std::shared_ptr<QTextLayout> layout_;
};

// ---- image ------------------------------------------------------------------------------

enum class Fit { cover, contain, fill };
enum class ClipShape { none, rounded, circle };

class Image : public Block {
public:
    // A width or height of 0 follows the picture's aspect; both 0 take its own size,
    // narrowed to the width given. `maxHeight` (0: none) caps the height, aspect kept.
    explicit Image(QImage image, double width = 0, double height = 0, Fit fit = Fit::contain);
    Image &clip(ClipShape shape, double radius = 0) { clip_ = shape; radius_ = radius; return *this; }
    Image &opacity(double value) { opacity_ = value; return *this; }
    Image &rotation(double degrees) { rotation_ = degrees; return *this; }
    Image &maxHeight(double value) { maxHeight_ = value; return *this; }
    QSizeF layout(double maxWidth) override;
    double naturalWidth() override;
    void paint(QPainter &p, const QPointF &at) const override;
    // Where the picture lands inside a frame of the given size (exposed for tests).
    static QRectF targetRect(const QSizeF &image, const QRectF &frame, Fit fit, QRectF *source);

private:
    QImage image_;
    double width_, height_;
    Fit fit_;
    ClipShape clip_ = ClipShape::none;
    double radius_ = 0;
    double opacity_ = 1;
    double rotation_ = 0;
    double maxHeight_ = 0;
};

// ---- containers -------------------------------------------------------------------------

class Box : public Block {
public:
    explicit Box(BlockPtr child = nullptr);
    Box &margin(const QMarginsF &m) { margin_ = m; return *this; }
    Box &padding(const QMarginsF &m) { padding_ = m; return *this; }
    Box &fill(const Fill &f) { fill_ = f; return *this; }
    Box &fill(const QColor &c) { fill_.color = c; return *this; }
    Box &gradient(const Gradient &g) { fill_.gradient = g; return *this; }
    Box &border(const Border &b) { border_ = b; return *this; }
    Box &radius(const Corners &c) { corners_ = c; return *this; }
    Box &minSize(double w, double h) { minWidth_ = w; minHeight_ = h; return *this; }
    Box &fixedSize(double w, double h) { fixedWidth_ = w; fixedHeight_ = h; return *this; }
    Box &expand(bool on = true) { expand_ = on; return *this; }     // take the whole width
    Box &align(Qt::Alignment a) { align_ = a; return *this; }       // of the child inside
    std::vector<BlockPtr> children() const override { return child_ ? std::vector<BlockPtr>{child_} : std::vector<BlockPtr>{}; }
    const Fill &fillStyle() const { return fill_; }
    QSizeF layout(double maxWidth) override;
    double naturalWidth() override;
    double unbreakableWidth() override;
    void paint(QPainter &p, const QPointF &at) const override;

private:
    BlockPtr child_;
    QMarginsF margin_, padding_;
    Fill fill_;
    Border border_;
    Corners corners_;
    double minWidth_ = 0, minHeight_ = 0, fixedWidth_ = 0, fixedHeight_ = 0;
    bool expand_ = false;
    Qt::Alignment align_ = Qt::AlignRight | Qt::AlignTop;
};

class Row : public Block {
public:
    // A flex weight above 0 shares the width left by the others; 0 takes the child's own width.
    Row(std::vector<BlockPtr> children, std::vector<double> flex = {});
    Row &main(MainAlign a) { main_ = a; return *this; }
    Row &cross(CrossAlign a) { cross_ = a; return *this; }
    Row &direction(Qt::LayoutDirection d) { direction_ = d; return *this; }
    Row &spacing(double s) { spacing_ = s; return *this; }
    Row &expand(bool on) { expand_ = on; return *this; }
    QSizeF layout(double maxWidth) override;
    double naturalWidth() override;
    void paint(QPainter &p, const QPointF &at) const override;
    // The left edges of the children after layout, in their order.
    const std::vector<double> &positions() const { return x_; }
    std::vector<BlockPtr> children() const override { return children_; }

private:
    std::vector<BlockPtr> children_;
    std::vector<double> flex_;
    MainAlign main_ = MainAlign::start;
    CrossAlign cross_ = CrossAlign::center;
    Qt::LayoutDirection direction_ = Qt::RightToLeft;
    double spacing_ = 0;
    bool expand_ = true;
    std::vector<double> x_, y_;
};

class Column : public Block {
public:
    explicit Column(std::vector<BlockPtr> children);
    Column &cross(CrossAlign a) { cross_ = a; return *this; }
    Column &direction(Qt::LayoutDirection d) { direction_ = d; return *this; }
    Column &spacing(double s) { spacing_ = s; return *this; }
    QSizeF layout(double maxWidth) override;
    double naturalWidth() override;
    void paint(QPainter &p, const QPointF &at) const override;
    std::optional<std::pair<BlockPtr, BlockPtr>> split(double width, double height) override;
    std::vector<BlockPtr> children() const override { return children_; }

private:
    std::vector<BlockPtr> children_;
    CrossAlign cross_ = CrossAlign::stretch;
    Qt::LayoutDirection direction_ = Qt::RightToLeft;
    double spacing_ = 0;
    std::vector<QPointF> pos_;
};

// Items in runs: along the width, breaking into new lines (horizontal), or down a column
// of at most `maxExtent` height, breaking into new columns (vertical).
class Wrap : public Block {
public:
    explicit Wrap(std::vector<BlockPtr> children, Qt::Orientation axis = Qt::Horizontal);
    Wrap &spacing(double s) { spacing_ = s; return *this; }
    Wrap &runSpacing(double s) { runSpacing_ = s; return *this; }
    Wrap &direction(Qt::LayoutDirection d) { direction_ = d; return *this; }
    Wrap &main(MainAlign a) { main_ = a; return *this; }
    Wrap &maxExtent(double h) { maxExtent_ = h; return *this; }
    QSizeF layout(double maxWidth) override;
    double naturalWidth() override;
    void paint(QPainter &p, const QPointF &at) const override;
    int runCount() const { return runs_; }
    const std::vector<QPointF> &positions() const { return pos_; }
    // A horizontal wrap splits between runs: the runs that fit stay, the rest follow.
    std::optional<std::pair<BlockPtr, BlockPtr>> split(double width, double height) override;
    std::vector<BlockPtr> children() const override { return children_; }

private:
    BlockPtr copyWith(std::vector<BlockPtr> children) const; // same settings
    std::vector<BlockPtr> children_;
    Qt::Orientation axis_;
    double spacing_ = 0, runSpacing_ = 0, maxExtent_ = 0;
    Qt::LayoutDirection direction_ = Qt::RightToLeft;
    MainAlign main_ = MainAlign::start;
    int runs_ = 0;
    std::vector<QPointF> pos_;
};

// Children over one another, each stretched to the stack's size (page layers).
class Stack : public Block {
public:
    explicit Stack(std::vector<BlockPtr> children) : children_(std::move(children)) {}
    QSizeF layout(double maxWidth) override;
    double naturalWidth() override;
    void paint(QPainter &p, const QPointF &at) const override;
    void stretchTo(const QSizeF &size) override;
    std::vector<BlockPtr> children() const override { return children_; }

private:
    std::vector<BlockPtr> children_;
};

class Spacer : public Block {
public:
    Spacer(double width, double height) : w_(width), h_(height) {}
    QSizeF layout(double maxWidth) override;
    double naturalWidth() override { return w_; }
    void paint(QPainter &, const QPointF &) const override {}

private:
    double w_, h_;
};

// A horizontal line across the width, centred in a strip.
class Rule : public Block {
public:
    Rule(double thickness = 1, QColor color = Qt::black, double strip = 0, double width = 0)
        : thickness_(thickness), color_(color), strip_(strip), width_(width) {}
    QSizeF layout(double maxWidth) override;
    double naturalWidth() override { return width_; }
    void paint(QPainter &p, const QPointF &at) const override;

private:
    double thickness_;
    QColor color_;
    double strip_, width_;
};

class PageBreak : public Block {
public:
    QSizeF layout(double) override { size_ = {0, 0}; return size_; }
    double naturalWidth() override { return 0; }
    void paint(QPainter &, const QPointF &) const override {}
    bool isPageBreak() const override { return true; }
};

// Code 128 drawn from zint's vector output, with its text under the bars. Data that cannot
// be encoded leaves an empty frame of the same size and an error text.
class Barcode : public Block {
public:
    Barcode(QString data, double width, double height, TextStyle textStyle, bool showText = true);
    QSizeF layout(double maxWidth) override;
    double naturalWidth() override { return width_; }
    void paint(QPainter &p, const QPointF &at) const override;
    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

private:
    QString data_;
    double width_, height_;
    TextStyle textStyle_;
    bool showText_;
    QString error_;
    std::vector<QRectF> bars_; // in zint's units
    QSizeF symbol_;
    std::shared_ptr<Text> caption_;
};

// ---- short constructors -----------------------------------------------------------------

inline std::shared_ptr<Text> text(const QString &s, const TextStyle &st, Qt::Alignment a = {},
                                  Qt::LayoutDirection d = Qt::RightToLeft, int maxLines = 0)
{
    return std::make_shared<Text>(s, st, a, d, maxLines);
}
inline std::shared_ptr<Box> box(BlockPtr child = nullptr) { return std::make_shared<Box>(std::move(child)); }
inline std::shared_ptr<Row> row(std::vector<BlockPtr> c, std::vector<double> flex = {})
{
    return std::make_shared<Row>(std::move(c), std::move(flex));
}
inline std::shared_ptr<Column> column(std::vector<BlockPtr> c) { return std::make_shared<Column>(std::move(c)); }
inline std::shared_ptr<Spacer> spacer(double w, double h) { return std::make_shared<Spacer>(w, h); }
inline std::shared_ptr<Rule> rule(double t = 1, QColor c = Qt::black, double strip = 0)
{
    return std::make_shared<Rule>(t, c, strip);
}
inline std::shared_ptr<PageBreak> pageBreak() { return std::make_shared<PageBreak>(); }

} // namespace doc
