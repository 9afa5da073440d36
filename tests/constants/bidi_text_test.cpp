// Typed text among the program's own words and figures: isolated, with its direction
// controls dropped from what is shown.
#include <QList>

#include <gtest/gtest.h>

#include "constants/bidi_text.h"

namespace {

const QString fsi(QChar(0x2068));
const QString lri(QChar(0x2066));
const QString pdi(QChar(0x2069));
const QString rlo(QChar(0x202E));
const QString lro(QChar(0x202D));
const QString pdf(QChar(0x202C));
const QString zwnj(QChar(0x200C));

} // namespace

TEST(BidiText, IsolateWrapsTypedTextWithoutItsControls)
{
    struct Case { QString typed; QString shown; };
    const QList<Case> cases = {
        {QStringLiteral("کیک"), fsi + QStringLiteral("کیک") + pdi},
        {QStringLiteral("کیک") + rlo, fsi + QStringLiteral("کیک") + pdi},
        {rlo + QStringLiteral("123 456"), fsi + QStringLiteral("123 456") + pdi},
        {lro + QStringLiteral("abc") + pdf + QStringLiteral(" د"), fsi + QStringLiteral("abc د") + pdi},
        {pdi + pdi + QStringLiteral("x") + lri, fsi + QStringLiteral("x") + pdi},
        // Joiners and marks are letters' business, not direction controls: they stay.
        {QStringLiteral("می") + zwnj + QStringLiteral("روم") + QChar(0x200F), fsi + QStringLiteral("می") + zwnj + QStringLiteral("روم") + QChar(0x200F) + pdi},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BidiText::isolate(c.typed), c.shown) << c.typed.toStdString();
}

TEST(BidiText, ForDisplayKeepsTheProgramsIsolatesAndBalancesTheRest)
{
    struct Case { QString text; QString shown; };
    const QList<Case> cases = {
        {QStringLiteral("۱۲ عدد"), QStringLiteral("۱۲ عدد")},
        {QStringLiteral("کیک") + rlo + QStringLiteral("(۱ عدد)"), QStringLiteral("کیک(۱ عدد)")},
        {QStringLiteral("a") + pdf + QStringLiteral("b"), QStringLiteral("ab")},
        // A path shown verbatim keeps its isolate; a typed one stays whole.
        {lri + QStringLiteral("C:/x") + pdi + QStringLiteral(" و ") + fsi + QStringLiteral("کیک") + pdi,
         lri + QStringLiteral("C:/x") + pdi + QStringLiteral(" و ") + fsi + QStringLiteral("کیک") + pdi},
        // A terminator without an opening is dropped, an opening left open is closed.
        {pdi + QStringLiteral("x"), QStringLiteral("x")},
        {QStringLiteral("x") + fsi + QStringLiteral("y"), QStringLiteral("x") + fsi + QStringLiteral("y") + pdi},
        {fsi + fsi + QStringLiteral("y") + pdi, fsi + fsi + QStringLiteral("y") + pdi + pdi},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BidiText::forDisplay(c.text), c.shown) << c.text.toStdString();
}
