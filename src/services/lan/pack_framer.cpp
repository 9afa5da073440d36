#include "services/lan/pack_framer.h"

#include <QByteArrayView>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "models/json_guard.h"
#include "services/lan/lan_timings.h"

LanTimings &LanTimings::current()
{
    static LanTimings timings;
    return timings;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
} // namespace

bool PackFramer::append(const QByteArray &chunk)
{
    // After garbage or a refusal, what follows goes with the buffer at the next examination.
    if (discarded_ || refused_ || chunk.isEmpty())
        return true;
    // The chunk is scanned with a copy of the state, which is kept only when the chunk is.
    const qsizetype base = buffer_.size();
    const char *data = chunk.constData();
    const qsizetype size = chunk.size();
    qsizetype start = start_;
    int depth = depth_;
    JsonGuard::StringScan strings = strings_;
    QList<std::pair<qsizetype, qsizetype>> found;
    qsizetype keep = size;
    bool discarded = false;
    bool refused = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (start < 0) {
            if (isBlank(c))
                continue;
            if (c != '{') {
                discarded = true;
                keep = i;
                break;
            }
            start = base + i;
            depth = 1;
            continue;
        }
        if (strings.take(c))
            continue;
        if (c == '{' || c == '[') {
            if (++depth > int(JsonGuard::maxDepth)) {
                refused = true;
                keep = i;
                break;
            }
        } else if ((c == '}' || c == ']') && --depth == 0) {
            if (limit_ >= 0 && base + i - start + 1 > limit_)
                return false;
            found.append({start, base + i});
            start = -1;
        }
    }
    if (!discarded && !refused && start >= 0 && limit_ >= 0 && base + size - start > limit_)
        return false;
    // The buffer grows by doubling: a large message in small chunks is copied about once.
    if (buffer_.capacity() < buffer_.size() + keep)
        buffer_.reserve(std::max(buffer_.size() + keep, 2 * buffer_.capacity()));
    buffer_.append(data, keep);
    complete_.append(found);
    start_ = start;
    depth_ = depth;
    strings_ = strings;
    discarded_ = discarded;
    refused_ = refused;
    // The refused object's bytes are never needed.
    if (refused)
        buffer_.truncate(start);
    return true;
}

void PackFramer::clear()
{
    buffer_.clear();
    complete_.clear();
    start_ = -1;
    depth_ = 0;
    strings_ = JsonGuard::StringScan();
    discarded_ = false;
    refused_ = false;
}

PackFramer::Examination PackFramer::examine()
{
    Examination out;
    for (const auto &[first, last] : std::as_const(complete_))
        out.objects.append(buffer_.mid(first, last - first + 1));
    out.discarded = discarded_;
    out.refused = refused_;
    if (discarded_ || refused_) {
        clear();
        return out;
    }
    complete_.clear();
    if (start_ < 0) {
        // Only blanks after the last object: nothing worth keeping.
        buffer_.clear();
    } else if (start_ > 0) {
        // The rest of an object has not arrived yet: keep its start.
        buffer_.remove(0, start_);
        start_ = 0;
    }
    return out;
}

Pack PackFramer::decode(const QByteArray &object)
{
    // Parsed from its bytes: a large message is never held as a text besides.
    if (!QByteArrayView(object).isValidUtf8())
        throw std::runtime_error("the envelope is not valid UTF-8");
    Pack pack = [&object] {
        const JsonMap map = JsonGuard::parse(std::string_view(object.constData(), std::size_t(object.size())));
        if (!map.is_object())
            throw RecordTypeError("the JSON text does not hold an object");
        return Pack::fromMap(map);
    }();
    // The records it carries are JSON texts in strings, parsed later by their readers:
    // held to the same limits here, so a message that carries a bomb is refused whole.
    if (pack.object) {
        for (const QVariant &element : *pack.object)
            if (element.typeId() == QMetaType::QString)
                JsonGuard::check(element.toString().toStdString());
    }
    return pack;
}
