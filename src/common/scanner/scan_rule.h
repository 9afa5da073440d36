#pragma once

#include <QList>
#include <QString>

#include <optional>

// One scan yields at most one code. Each detection is a list of codes in the order the
// decoder gives them, each with its text or none; the first code with a non-empty text
// is taken, and every later detection is ignored.
class ScanRule {
public:
    using Detection = QList<std::optional<QString>>;

    // The text to take from this detection, or none (nothing readable, or already taken).
    std::optional<QString> take(const Detection &codes);
    bool isDone() const { return m_done; }

private:
    bool m_done = false;
};
