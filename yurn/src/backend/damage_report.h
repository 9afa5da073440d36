// DamageReport: what the opening of a box did about a damaged box file. The whole
// file was copied aside first (backupPath); then the bytes that could not be read
// were left out. A frame that cannot be read is skipped and reading picks up at the
// next whole frame (a run of bytes whose length and checksum hold cannot arise by
// chance), so only the unreadable stretches go; a batch torn by a crash goes whole.
// A skipped frame may have been the newest write of its key: the key then shows the
// value it had before (a deletion that was skipped brings the record back), never
// a value guessed from damaged bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace yurn {

struct DamageReport {
    std::string boxName;           // the box (set by the engine facade)
    std::string path;              // the box file
    std::string backupPath;        // the copy of the whole damaged file
    std::uint64_t fileSize = 0;    // the damaged file's size
    std::uint64_t damagedFrom = 0; // first byte that could not be read
    std::uint64_t damagedTo = 0;   // end of the first unreadable stretch (fileSize when it ran to the end)
    std::uint64_t cutBytes = 0;    // the bytes of every unreadable stretch
    std::size_t stretches = 0;     // how many unreadable stretches there were
    bool tornBatch = false;        // the tail was a batch torn by a crash, dropped whole
    std::size_t recordsKept = 0;   // frames read back, before and behind the damage
    std::size_t recordsKeptBehindDamage = 0;
    std::size_t recordsCut = 0;    // frames in the cut bytes, as far as their lengths could be followed (at least 1)

    std::uint64_t bytesCut() const { return cutBytes ? cutBytes : damagedTo - damagedFrom; }
    // One line for logs and the error list.
    std::string message() const
    {
        std::string m = "The box file " + path + " was damaged at byte " + std::to_string(damagedFrom) + " of " +
                        std::to_string(fileSize) + "; " + std::to_string(bytesCut()) + " bytes (about " +
                        std::to_string(recordsCut) + " record(s)" +
                        (stretches > 1 ? ", in " + std::to_string(stretches) + " places" : std::string()) +
                        ") could not be read and were left out, " + std::to_string(recordsKept) +
                        " record(s) were kept";
        if (recordsKeptBehindDamage)
            m += " (" + std::to_string(recordsKeptBehindDamage) + " of them behind the damage)";
        if (tornBatch)
            m += "; the last batch of writes had not been written whole and was dropped whole";
        return m + "; the whole file was kept as " + backupPath + ".";
    }
};

using DamageHook = std::function<void(const DamageReport &)>;

} // namespace yurn
