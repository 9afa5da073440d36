#pragma once

// Helpers of the document tests: a PDF written to a temporary folder (and kept for
// looking at with VR_DOCUMENTS_DUMP=<folder>), its pages rendered by pdftoppm, and a
// fixture whose clock stands still.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtPdf/QPdfDocument>
#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "common/time/clock.h"
#include "../../support/typed_lines.h"

namespace pdf_test {

inline QString writeTemp(QTemporaryDir &dir, const QByteArray &pdf, const QString &name = QStringLiteral("x.pdf"))
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    static int serial = 0;
    if (const QString dump = qEnvironmentVariable("VR_DOCUMENTS_DUMP"); !dump.isEmpty()) {
        QDir().mkpath(dump);
        QFile::copy(path, dump + QStringLiteral("/doc-%1.pdf").arg(++serial, 2, 10, QLatin1Char('0')));
    }
    return path;
}

// Page images at 72 dpi (one pixel per point) through pdftoppm.
inline QList<QImage> renderPdf(QTemporaryDir &dir, const QString &path)
{
    QProcess p;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), path, prefix});
    p.waitForFinished(60000);
    QList<QImage> pages;
    QDir d(dir.path());
    for (const QString &f : d.entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
        pages.append(QImage(d.filePath(f)));
    return pages;
}

// The text a PDF gives when it is copied or searched, as each kind of reader reads it:
// pdftotext, and pdfium (Qt's own PDF document, the engine of the common browser viewer).
// Compatibility forms folded (NFKC, so a presentation form reads as its letter) and the
// marks that only steer the layout left out; Arabic-Indic digits stay apart from Persian ones.
struct CopiedText {
    const char *reader;
    QString text;
};

inline QString foldedForSearch(const QString &read)
{
    QString text = read.normalized(QString::NormalizationForm_KC);
    static const QRegularExpression marks(
        QStringLiteral("[\\x{200C}-\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}\\x{061C}]"));
    text.remove(marks);
    return text;
}

inline QList<CopiedText> copiedTexts(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    QList<CopiedText> texts{{"pdftotext", foldedForSearch(QString::fromUtf8(p.readAllStandardOutput()))}};
    QPdfDocument pdf;
    QString all;
    if (pdf.load(path) == QPdfDocument::Error::None)
        for (int page = 0; page < pdf.pageCount(); ++page)
            all += pdf.getAllText(page).text() + u'\n';
    texts.append({"pdfium", foldedForSearch(all)});
    return texts;
}

inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<%1 did not run>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext -raw keeps the file's order, where each letter of a right-to-left run stands
// on its own from the run's right end leftwards: it breaks the line after nearly every
// letter and leaves out the spaces between the words of a run. Its letters are joined
// back: white space between two letters is taken out, and nothing else is (figures and
// the marks around them keep their breaks).
inline QString joinedLetters(const QString &raw)
{
    static const QRegularExpression betweenLetters(QStringLiteral("(?<=\\p{L})\\s+(?=\\p{L})"));
    return QString(raw).remove(betweenLetters);
}

// A phrase of one direction as `reader` gives it: -raw without the spaces inside it.
inline QString asRead(const char *reader, const char *phrase)
{
    QString text = QString::fromUtf8(phrase);
    if (std::string(reader) == "pdftotext -raw")
        text.remove(QLatin1Char(' '));
    return text;
}

// What each reader gives for a PDF, exactly as it gives it: pdftotext in its reading
// order and in its raw (content stream) order, pdfium (Qt's own PDF document) and
// mutool. Only the marks that pdftotext's own reordering writes around every right-to-left
// line and every number in one (U+202A..U+202C, in whatever the file holds) are taken out
// of its two texts, and -raw's letters are joined back (above); the other readers' texts
// are untouched.
inline QList<CopiedText> readerTexts(const QString &path)
{
    static const QRegularExpression popplerMarks(QStringLiteral("[\\x{202A}-\\x{202C}]"));
    const QStringList utf8{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    QString layout = run(QStringLiteral("pdftotext"), utf8 + QStringList{path, QStringLiteral("-")});
    QString raw = run(QStringLiteral("pdftotext"), utf8 + QStringList{QStringLiteral("-raw"), path, QStringLiteral("-")});
    layout.remove(popplerMarks);
    raw.remove(popplerMarks);
    raw = joinedLetters(raw);
    QPdfDocument pdf;
    QString pdfium;
    if (pdf.load(path) == QPdfDocument::Error::None)
        for (int page = 0; page < pdf.pageCount(); ++page)
            pdfium += pdf.getAllText(page).text() + u'\n';
    const QString mutool =
        run(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"), path});
    return {{"pdftotext", layout}, {"pdftotext -raw", raw}, {"pdfium", pdfium}, {"mutool", mutool}};
}

// Whether `qpdf --check` finds the file sound.
inline bool qpdfAccepts(const QString &path, QString *report = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    p.waitForFinished(60000);
    if (report)
        *report = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The invoices are stamped 5 March 2024, 14:07:09.
class FixedClockTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); }); }
    void TearDown() override { Clock::reset(); }
};

// The part of a drawing that holds ink.
inline QImage inked(const QImage &img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 200) r |= QRect(x, y, 1, 1);
    return img.copy(r);
}

// How far two inked parts are apart: their whole area when their sizes differ by more than
// a pixel, otherwise the pixels whose grey differs by more than a quarter.
inline int inkDifference(const QImage &a, const QImage &b)
{
    if (std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1)
        return std::max(a.width() * a.height(), b.width() * b.height());
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 64) ++n;
    return n;
}

} // namespace pdf_test
