#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <variant>

// Turns pictures into an ESC/POS bit-image job for an 80 mm network receipt printer.
//
// A job is: centre alignment, Kanji mode off, line spacing 0; then, for every picture in
// turn, its bands of 24 dot rows (ESC * 33, 576 columns, 1,728 data bytes, LF); then the
// default line spacing, a feed of 2 lines, five LF and a full cut. No initialisation
// command is sent. A picture of height h gives floor(h / 24) + 1 bands, the rows below
// the picture blank, so a job of one picture is 21 + 1,734 * (floor(h / 24) + 1) bytes.
//
// A dot prints where the pixel, laid on white, has a grey level below 128; unpainted
// (transparent) areas never print.
class EscPosJob {
public:
    static constexpr int dotsPerLine = 576;
    static constexpr int bandRows = 24;
    static constexpr int bandBytes = 5 + dotsPerLine * 3 + 1;
    static constexpr int commandBytes = 21;

    static QByteArray header();
    static QByteArray footer();

    // The bands of one picture. A picture not 576 pixels wide is first scaled to that
    // width (nearest neighbour, height rounded).
    static QByteArray bands(const QImage &picture);

    // A whole job of one picture.
    static QByteArray fromImage(const QImage &picture);

    // A whole job of every page of a PDF document: each page rendered at four times its
    // size in points, laid on white and scaled to 576 pixels wide; all pages' bands in
    // one job with one feed and cut at its end. Gives the error's text when the document
    // cannot be read or a page cannot be rendered.
    static std::variant<QByteArray, QString> fromPdf(const QByteArray &pdf);

    // One page of a PDF as the printer sees it: rendered at `scale` times its size in
    // points on white. A null image when it cannot be rendered.
    static QImage renderPage(class QPdfDocument &document, int page, double scale);

    // The picture scaled (nearest neighbour) to 576 pixels wide, height rounded.
    static QImage toLineWidth(const QImage &picture);
};
