#include "backend/backend_manager.h"

#include <filesystem>
#include <iostream>

namespace yurn {

std::string BackendManager::normalizeFolder(const std::string &folder)
{
    const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
    if (folder.size() > 1 && folder.back() == sep)
        return folder.substr(0, folder.size() - 1);
    return folder;
}

std::string BackendManager::findYurnFileAndCleanUp(const std::string &name, const std::string &folder,
                                                   const BackendReporter &reporter)
{
    const std::string path = joinPath(folder, name + ".yurn");
    const std::string cpath = joinPath(folder, name + ".yurnc");
    if (env_->fileExists(path)) {
        // A compaction cut short before its swap, or one whose old file could not be
        // removed after it: the box file holds every record either way.
        try {
            if (env_->fileExists(cpath))
                env_->removeFile(cpath);
        } catch (const std::exception &e) {
            if (reporter)
                reporter("A compaction file left beside a box could not be removed.",
                         std::string(e.what()) + ". The box opens from its own file, which holds every record; the "
                                                 "file left is removed at the box's next compaction or start.");
        }
        return path;
    }
    if (env_->fileExists(cpath)) {
        std::cout << "Restoring compacted file." << std::endl;
        env_->renameNoReplace(cpath, path); // never over a file put there meanwhile
        env_->syncDirectory(folder);
        return path;
    }
    env_->open(path, Env::Mode::ReadWrite)->close();
    env_->syncDirectory(folder);
    return path;
}

std::unique_ptr<StorageBackendVm> BackendManager::open(const std::string &name, const std::string &rawFolder,
                                                       BackendReporter reporter)
{
    const std::string folder = normalizeFolder(rawFolder);
    env_->createDirectories(folder);
    // Lock first, so that files of a box another holder has open are never touched.
    const std::string lockPath = joinPath(folder, name + ".lock");
    auto lock = env_->lockFile(lockPath);
    const std::string path = findYurnFileAndCleanUp(name, folder, reporter);
    auto backend = std::make_unique<StorageBackendVm>(env_, path, lockPath, std::move(reporter));
    backend->adoptLock(std::move(lock));
    backend->open();
    return backend;
}

void BackendManager::deleteBox(const std::string &name, const std::string &rawFolder)
{
    const std::string folder = normalizeFolder(rawFolder);
    for (const char *ext : {".yurn", ".yurnc", ".lock"}) {
        const std::string p = joinPath(folder, name + ext);
        if (env_->fileExists(p))
            env_->removeFile(p);
    }
}

} // namespace yurn
