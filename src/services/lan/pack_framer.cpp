#include "services/lan/pack_framer.h"

#include <QStringDecoder>

#include <stdexcept>

#include "services/lan/lan_timings.h"

LanTimings &LanTimings::current()
{
    static LanTimings timings;
    return timings;
}

bool PackFramer::append(const QByteArray &chunk)
{
    if (limit_ >= 0 && buffer_.size() + chunk.size() > limit_)
        return false;
    buffer_.append(chunk);
    return true;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

PackFramer::Examination PackFramer::examine()
{
    Examination out;
    qsizetype pos = 0;
    const qsizetype size = buffer_.size();
    const char *data = buffer_.constData();
    while (true) {
        while (pos < size && isBlank(data[pos]))
            ++pos;
        if (pos >= size)
            break;
        if (data[pos] != '{') {
            out.discarded = true;
            buffer_.clear();
            return out;
        }
        int depth = 0;
        bool inString = false;
        bool escaped = false;
        qsizetype end = -1;
        for (qsizetype i = pos; i < size; ++i) {
            const char c = data[i];
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) {
                    end = i;
                    break;
                }
            }
        }
        if (end < 0)
            break; // the rest of this object has not arrived yet
        out.objects.append(buffer_.mid(pos, end - pos + 1));
        pos = end + 1;
    }
    // Only blanks after the last object: nothing worth keeping.
    qsizetype rest = pos;
    while (rest < size && isBlank(data[rest]))
        ++rest;
    if (rest >= size)
        buffer_.clear();
    else
        buffer_.remove(0, pos);
    return out;
}

Pack PackFramer::decode(const QByteArray &object)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(object);
    if (utf8.hasError())
        throw std::runtime_error("the envelope is not valid UTF-8");
    return Pack::fromJson(text);
}
