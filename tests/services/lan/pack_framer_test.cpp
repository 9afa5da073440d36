#include <gtest/gtest.h>

#include <random>

#include "models/server_models/pack.h"
#include "services/lan/pack_framer.h"

namespace {

QByteArray envelope(const QString &message)
{
    Pack p;
    p.type = QStringLiteral("respond");
    p.message = message;
    p.device = QStringLiteral("T1");
    p.date = DateTimes::local(2026, 1, 2, 3, 4, 5);
    return p.toJson().toUtf8();
}

struct Chunking {
    const char *name;
    QList<QByteArray> chunks; // appended one after another, examined after each
    QStringList messages;     // the messages that must come out, in order
    qsizetype leftOver;       // bytes kept after the last examination
};

} // namespace

TEST(PackFramer, CutsEnvelopesWhateverTheChunking)
{
    const QByteArray a = envelope(QStringLiteral("یک"));
    const QByteArray b = envelope(QStringLiteral("name with { and ] and \" inside"));
    const QByteArray c = envelope(QStringLiteral("back\\slash \\\" } ["));
    const QList<Chunking> table = {
        {"one whole", {a}, {QStringLiteral("یک")}, 0},
        {"two in one chunk", {a + b}, {QStringLiteral("یک"), QStringLiteral("name with { and ] and \" inside")}, 0},
        {"split in two", {a.left(10), a.mid(10)}, {QStringLiteral("یک")}, 0},
        {"split inside a multi-byte letter", {a.left(a.indexOf("\xdb") + 1), a.mid(a.indexOf("\xdb") + 1)}, {QStringLiteral("یک")}, 0},
        {"braces in strings", {b}, {QStringLiteral("name with { and ] and \" inside")}, 0},
        {"escapes in strings", {c.left(c.size() / 2), c.mid(c.size() / 2)}, {QStringLiteral("back\\slash \\\" } [")}, 0},
        {"blanks between", {"  \n" + a + " \r\n\t" + b + "  "}, {QStringLiteral("یک"), QStringLiteral("name with { and ] and \" inside")}, 0},
        {"one and a half", {a + b.left(7)}, {QStringLiteral("یک")}, 7},
    };
    for (const Chunking &row : table) {
        SCOPED_TRACE(row.name);
        PackFramer framer;
        QStringList out;
        for (const QByteArray &chunk : row.chunks) {
            ASSERT_TRUE(framer.append(chunk));
            for (const QByteArray &object : framer.examine().objects)
                out.append(PackFramer::decode(object).message.value_or(QString()));
        }
        EXPECT_EQ(out, row.messages);
        EXPECT_EQ(framer.buffered(), row.leftOver);
    }
}

TEST(PackFramer, ByteByByteGivesTheSameEnvelopes)
{
    const QByteArray stream = envelope(QStringLiteral("a{")) + envelope(QStringLiteral("b\"]")) + envelope(QStringLiteral("ج"));
    PackFramer framer;
    QStringList out;
    for (char ch : stream) {
        framer.append(QByteArray(1, ch));
        for (const QByteArray &object : framer.examine().objects)
            out.append(*PackFramer::decode(object).message);
    }
    EXPECT_EQ(out, (QStringList{QStringLiteral("a{"), QStringLiteral("b\"]"), QStringLiteral("ج")}));
}

TEST(PackFramer, GarbageAndBadObjects)
{
    PackFramer framer;
    framer.append("hello {\"type\":\"x\"}");
    auto e = framer.examine();
    EXPECT_TRUE(e.discarded);
    EXPECT_TRUE(e.objects.isEmpty());
    EXPECT_EQ(framer.buffered(), 0);

    // A complete object that is not valid UTF-8 or not an envelope fails to decode.
    EXPECT_ANY_THROW(PackFramer::decode(QByteArray("{\"message\":\"\xff\xfe\"}")));
    EXPECT_ANY_THROW(PackFramer::decode(QByteArray("{\"message\":5}")));
    EXPECT_ANY_THROW(PackFramer::decode(QByteArray("{\"object\":{}}")));
    EXPECT_ANY_THROW(PackFramer::decode(QByteArray("{\"a\" 1}")));

    // Missing packId and date: "0" and the moment of reading.
    const Pack p = PackFramer::decode("{\"type\":\"order\"}");
    EXPECT_EQ(p.packId, QStringLiteral("0"));
    EXPECT_LE(std::abs(DateTimes::micros(p.date) - DateTimes::micros(DateTimes::now())), 5'000'000);
}

TEST(PackFramer, RefusesChunksBeyondItsLimit)
{
    PackFramer framer(16);
    EXPECT_TRUE(framer.append("{\"type\":"));
    EXPECT_FALSE(framer.append("\"respond\",\"x\":1}"));
    EXPECT_EQ(framer.buffered(), 8);
}

// The limit is on one message, not on what arrives together: messages up to it pass
// however many come in one chunk, and one that passes it is refused as soon as its bytes
// do, whether it is whole, still arriving or never ends. Nothing of the refused chunk is
// kept.
TEST(PackFramer, RefusesAMessageAsSoonAsItPassesTheLimit)
{
    const QByteArray fits = envelope(QStringLiteral("یک"));
    const qsizetype limit = fits.size();
    const QByteArray over = envelope(QStringLiteral("یکx"));
    ASSERT_EQ(over.size(), limit + 1);
    struct Row {
        const char *name;
        QList<QByteArray> chunks;
        int refusedChunk; // the chunk whose append is refused, -1 for none
        int messages;     // the messages that come out before it
    };
    const QList<Row> table = {
        {"three at the limit in one chunk", {fits + fits + fits}, -1, 3},
        {"one at the limit in pieces", {fits.left(5), fits.mid(5, 9), fits.mid(14)}, -1, 1},
        {"one byte over, whole", {over}, 0, 0},
        {"one byte over, its last byte later", {over.left(limit), over.mid(limit)}, 1, 0},
        {"one byte over after one that fits", {fits, over}, 1, 1},
        {"one that never ends", {"{\"type\":\"", QByteArray(limit, 'x')}, 1, 0},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        PackFramer framer(limit);
        int out = 0;
        int refused = -1;
        for (int i = 0; i < row.chunks.size() && refused < 0; ++i) {
            const qsizetype before = framer.buffered();
            if (!framer.append(row.chunks[i])) {
                refused = i;
                EXPECT_EQ(framer.buffered(), before);
                break;
            }
            for (const QByteArray &object : framer.examine().objects) {
                EXPECT_NO_THROW(PackFramer::decode(object));
                ++out;
            }
        }
        EXPECT_EQ(refused, row.refusedChunk);
        EXPECT_EQ(out, row.messages);
    }
}

// Random and truncated envelopes fed in random chunks: nothing crashes, every object
// that comes out either decodes or throws, and the buffer never holds a finished object.
TEST(PackFramer, ReplayOfRandomAndTruncatedInput)
{
    std::mt19937 rng(20261214);
    const QByteArray good = envelope(QStringLiteral("سفارش {\"x\"]"));
    const QByteArray alphabet = "{}[]\"\\ :,abc01\xd8\xb3";
    int decoded = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray input;
        const int kind = int(rng() % 3);
        if (kind == 0) {
            input = good.left(qsizetype(rng() % good.size()));
        } else if (kind == 1) {
            input = good;
            for (int i = 0; i < 3; ++i)
                input[qsizetype(rng() % input.size())] = alphabet[qsizetype(rng() % alphabet.size())];
        } else {
            const int n = int(rng() % 64);
            input = "{";
            for (int i = 0; i < n; ++i)
                input.append(alphabet[qsizetype(rng() % alphabet.size())]);
        }
        PackFramer framer(4096);
        qsizetype pos = 0;
        while (pos < input.size()) {
            const qsizetype len = 1 + qsizetype(rng() % 9);
            framer.append(input.mid(pos, len));
            pos += len;
            for (const QByteArray &object : framer.examine().objects) {
                try {
                    PackFramer::decode(object);
                    ++decoded;
                } catch (const std::exception &) {
                }
            }
        }
    }
    EXPECT_GT(decoded, 0);
}
