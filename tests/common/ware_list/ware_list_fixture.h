/*
 * Builds a fresh temporary folder tree and a filled-in context for each ware-list test, and reads
 * the results back. A test changes ctx, makes wares and pictures with the helpers, then either
 * looks at the element tree through walk and textsOf or exports a PDF and inspects it with render,
 * pageCount, pageSize or an outside program. SetUp must have run before picture or twelveWares,
 * since both write into the image folder it makes. The PDF helpers open the file anew at each call
 * and keep no state between calls.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "common/pdf_grok/ware_list/pdf_base.h"
#include "common/pdf_grok/ware_list/ware_list_export.h"
#include "constants/bidi_text.h"

// A context in temporary folders, a Persian shop and wares of a small cafe.
class WareListFixture : public ::testing::Test {
protected:
    // Deleted with its contents when the fixture object ends, and each test gets an object of its
    // own, so no test sees another's files.
    QTemporaryDir dir;
    WareListContext ctx;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        QDir(dir.path()).mkpath(QStringLiteral("tmp"));
        QDir(dir.path()).mkpath(QStringLiteral("images"));
        ctx.outputFolder = dir.filePath(QStringLiteral("out"));
        ctx.tempFolder = dir.filePath(QStringLiteral("tmp"));
        ctx.imageFolder = dir.filePath(QStringLiteral("images"));
        // A fixed day makes printed dates predictable: 28 March 2024 is 1403/01/09 in the Persian
        // calendar, the text the title and header tests look for.
        ctx.today = QDate(2024, 3, 28);
        ctx.shop.shopName = QStringLiteral("کافه رودو");
        ctx.shop.currency = QStringLiteral("تومان");
        ctx.settings.showMap = PrintSettings::defaultShowMap();
    }

    static Ware ware(const QString &name, double sale, const QString &category = QStringLiteral("نوشیدنی"))
    {
        Ware w;
        w.wareName = name;
        w.sale = sale;
        w.category = category;
        w.unit = QStringLiteral("piece");
        return w;
    }

    // A picture file of the given size and colour in the image folder.
    QString picture(const QString &name, QColor color = Qt::darkCyan, QSize size = QSize(300, 200))
    {
        // The format has no transparency, so a sampled pixel shows the fill colour itself. The
        // suffix of the name decides the file type on saving.
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        const QString path = QDir(ctx.imageFolder).filePath(name);
        img.save(path);
        return path;
    }

    // Twelve wares that mix the cases a template meets: six, three and three in the categories, a
    // 10 % discount on every third one and a picture on every second one. It writes six picture
    // files as it goes.
    QList<Ware> twelveWares()
    {
        QList<Ware> list;
        const QStringList names{QStringLiteral("اسپرسو"), QStringLiteral("لاته"), QStringLiteral("کاپوچینو"),
                                QStringLiteral("موکا"), QStringLiteral("چای سبز"), QStringLiteral("دمنوش به"),
                                QStringLiteral("کیک شکلاتی"), QStringLiteral("چیز کیک"), QStringLiteral("کروسان"),
                                QStringLiteral("ساندویچ مرغ"), QStringLiteral("سالاد سزار"), QStringLiteral("آب پرتقال")};
        for (int i = 0; i < names.size(); ++i) {
            // Prices climb by 5000, from 45000 for the first ware to 100000 for the twelfth.
            Ware w = ware(names[i], 45000 + i * 5000, i < 6 ? QStringLiteral("نوشیدنی گرم") : i < 9 ? QStringLiteral("شیرینی") : QStringLiteral("غذا"));
            w.description = QStringLiteral("توضیح کوتاه برای %1").arg(names[i]);
            w.serial = QStringLiteral("VR%1").arg(1000 + i);
            if (i % 3 == 0) w.discount = 10;
            // Only the bare file name is stored, so the template has to find the picture in the
            // context's image folder.
            if (i % 2 == 0) w.imagePath = QFileInfo(picture(QStringLiteral("p%1.png").arg(i), QColor::fromHsv(i * 30, 160, 200))).fileName();
            list << w;
        }
        return list;
    }

    // Turns points into pixels by dpi / 72: an A4 page 595.276 points wide is 595 pixels at 72 dpi
    // and 2480 at 300. A file that does not load gives a null image.
    static QImage render(const QString &pdf, int page, double dpi)
    {
        QPdfDocument d;
        if (d.load(pdf) != QPdfDocument::Error::None) return {};
        const QSizeF pts = d.pagePointSize(page);
        const QImage img = d.render(page, QSize(int(pts.width() * dpi / 72), int(pts.height() * dpi / 72)));
        // Pages render on a transparent ground: put them on paper.
        QImage paper(img.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter p(&paper);
        p.drawImage(0, 0, img);
        // Painting has to end before the image is handed back.
        p.end();
        return paper;
    }
    // A file that does not load gives -1, which fails an equality check and a "at least one page"
    // check alike.
    static int pageCount(const QString &pdf)
    {
        QPdfDocument d;
        if (d.load(pdf) != QPdfDocument::Error::None) return -1;
        return d.pageCount();
    }
    static QSizeF pageSize(const QString &pdf, int page = 0)
    {
        QPdfDocument d;
        if (d.load(pdf) != QPdfDocument::Error::None) return {};
        return d.pagePointSize(page);
    }
    // Returns standard output alone, after at most 30 seconds. A program that cannot start gives
    // an empty string, so the caller's check on the text fails.
    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// Every block of a tree, depth first.
inline void walk(const doc::BlockPtr &b, const std::function<void(const doc::BlockPtr &)> &fn)
{
    // An absent block counts as an empty tree, so textsOf gives an empty list for it.
    if (!b) return;
    fn(b);
    for (auto &c : b->children()) walk(c, fn);
}

// The texts of a tree in their order, as read: without the isolates that keep a typed
// name in its own direction.
inline QStringList textsOf(const doc::BlockPtr &b)
{
    QStringList out;
    walk(b, [&](const doc::BlockPtr &x) {
        if (auto t = std::dynamic_pointer_cast<doc::Text>(x)) out << BidiText::withoutControls(t->text());
    });
    return out;
}
