// DamageReport: what the opening of a box did about a damaged box file. The whole
// file was copied aside first (backupPath); then the bytes that could not be read
// were cut off. When a run of whole frames follows the damage up to the end of the
// file, those frames are kept: such a run cannot arise by chance, so they are
// writes that had been acknowledged.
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
    std::uint64_t damagedTo = 0;   // end of the cut bytes (fileSize when the whole tail was cut)
    std::size_t recordsKept = 0;   // frames read back, before and behind the damage
    std::size_t recordsKeptBehindDamage = 0;
    std::size_t recordsCut = 0;    // frames in the cut bytes, as far as their lengths could be followed (at least 1)

    std::uint64_t bytesCut() const { return damagedTo - damagedFrom; }
    // One line for logs and the error list.
    std::string message() const
    {
        std::string m = "The box file " + path + " was damaged at byte " + std::to_string(damagedFrom) + " of " +
                        std::to_string(fileSize) + "; " + std::to_string(bytesCut()) + " bytes (about " +
                        std::to_string(recordsCut) + " record(s)) could not be read and were cut off, " +
                        std::to_string(recordsKept) + " record(s) were kept";
        if (recordsKeptBehindDamage)
            m += " (" + std::to_string(recordsKeptBehindDamage) + " of them behind the damage)";
        return m + "; the whole file was kept as " + backupPath + ".";
    }
};

using DamageHook = std::function<void(const DamageReport &)>;

} // namespace yurn
