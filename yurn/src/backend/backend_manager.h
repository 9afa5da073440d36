// BackendManager: finds or creates a box's files and makes its backend; deletes the
// files of a box that is not open. A box "name" in a folder has the box file
// "name.yurn", while compacting "name.yurnc", and while open "name.lock".
#pragma once

#include <memory>
#include <string>

#include "backend/vm/storage_backend_vm.h"

namespace yurn {

class BackendManager {
public:
    explicit BackendManager(std::shared_ptr<Env> env) : env_(std::move(env)) {}

    std::unique_ptr<StorageBackendVm> open(const std::string &name, const std::string &folder,
                                           BackendReporter reporter);
    // Settles what a cut-short compaction left; creates an empty box file when none exists.
    // A compaction file beside the box file that cannot be removed is told, not a failure.
    std::string findYurnFileAndCleanUp(const std::string &name, const std::string &folder,
                                       const BackendReporter &reporter = {});
    // Deletes the box file, the compaction file and the lock file, each if present.
    void deleteBox(const std::string &name, const std::string &folder);

    // The folder without one trailing separator.
    static std::string normalizeFolder(const std::string &folder);

private:
    std::shared_ptr<Env> env_;
};

} // namespace yurn
