#pragma once

#include <vector>

#include "backend/file_change_report.h"

// The boxes whose file was replaced, deleted or changed from outside while the program
// ran and that could not write what they hold back to it (a full disk, a folder that
// refuses it): their records are only in the program's memory, and ending the program
// now would lose them. Kept from the engine's file-change reports (a failed write-back
// adds its box, a successful one removes it); the exit flow asks before the window goes.
namespace UnwrittenBoxes {

void note(const yurn::FileChangeReport &report);
// The open boxes still unwritten, by name.
std::vector<yurn::FileChangeReport> list();
// A new start: none.
void clear();

} // namespace UnwrittenBoxes
