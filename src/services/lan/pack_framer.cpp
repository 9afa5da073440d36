#include "services/lan/pack_framer.h"

#include <QStringDecoder>

#include <stdexcept>

#include "models/json_guard.h"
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

void PackFramer::clear()
{
    buffer_.clear();
    buffer_.squeeze();
    resetScan();
}

void PackFramer::resetScan()
{
    scanned_ = 0;
    depth_ = 0;
    strings_ = JsonGuard::StringScan();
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
        // A resumed scan already stands inside the object at the buffer's start.
        if (scanned_ == 0) {
            while (pos < size && isBlank(data[pos]))
                ++pos;
            if (pos >= size)
                break;
            if (data[pos] != '{') {
                out.discarded = true;
                clear();
                return out;
            }
        }
        qsizetype end = -1;
        qsizetype i = scanned_ > 0 ? scanned_ : pos;
        for (; i < size; ++i) {
            const char c = data[i];
            if (strings_.take(c))
                continue;
            if (c == '{' || c == '[') {
                if (++depth_ > int(JsonGuard::maxDepth)) {
                    out.refused = true;
                    clear();
                    return out;
                }
            } else if (c == '}' || c == ']') {
                if (--depth_ == 0) {
                    end = i;
                    break;
                }
            }
        }
        if (end < 0) {
            // The rest of this object has not arrived yet: keep it, and where the scan stopped.
            buffer_.remove(0, pos);
            scanned_ = i - pos;
            return out;
        }
        out.objects.append(buffer_.mid(pos, end - pos + 1));
        resetScan();
        pos = end + 1;
    }
    // Only blanks after the last object: nothing worth keeping.
    buffer_.clear();
    resetScan();
    return out;
}

Pack PackFramer::decode(const QByteArray &object)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(object);
    if (utf8.hasError())
        throw std::runtime_error("the envelope is not valid UTF-8");
    Pack pack = Pack::fromJson(text);
    // The records it carries are JSON texts in strings, parsed later by their readers:
    // held to the same limits here, so a message that carries a bomb is refused whole.
    if (pack.object) {
        for (const QVariant &element : *pack.object)
            if (element.typeId() == QMetaType::QString)
                JsonGuard::check(element.toString().toStdString());
    }
    return pack;
}
