// StorageBackendVm: the box file backend on an Env.
//
// Durability: every append is one write of all frames of a batch and one fdatasync.
// A failed append is cut back to the write offset. Compaction writes the ".yurnc"
// file, syncs it, renames it over the box file and syncs the folder. Before a
// damaged tail is cut off at opening, the whole file is copied beside it as
// "<file>.corrupted_<ms>.bak" and the error hook is told.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "backend/storage_backend.h"
#include "io/env.h"

namespace yurn {

class BinaryWriterImpl;

using BackendReporter = std::function<void(const std::string &title, const std::string &message)>;

class StorageBackendVm : public StorageBackend {
public:
    StorageBackendVm(std::shared_ptr<Env> env, std::string path, std::string lockPath, BackendReporter reporter);
    ~StorageBackendVm() override;

    // Opens the box file; write offset = its length.
    void open();
    // Hands over a lock taken before the files were looked at.
    void adoptLock(std::unique_ptr<FileLock> lock) { lock_ = std::move(lock); }

    std::string path() const override { return path_; }
    bool supportsCompaction() const override { return true; }
    void initialize(const TypeRegistry *registry, Keystore &keystore) override;
    EncodedBatch encode(std::vector<Frame> &frames) override;
    void append(EncodedBatch &batch) override;
    void compact(const std::vector<Frame *> &frames) override;
    void clear() override;
    void close() override;
    void deleteFromDisk() override;
    bool tailUncertain() const override { return tailUncertain_; }

    std::uint64_t writeOffset() const { return writeOffset_; }
    bool compactionScheduled() const { return compactionScheduled_; }
    std::string compactionPath() const;

private:
    void closeInternal();
    File &file();
    void addFiller(BinaryWriterImpl &writer, std::size_t gap);

    std::shared_ptr<Env> env_;
    std::string path_;
    std::string lockPath_;
    BackendReporter reporter_;
    std::unique_ptr<File> file_;
    std::unique_ptr<FileLock> lock_;
    const TypeRegistry *registry_ = nullptr;
    Keystore *keystore_ = nullptr;
    std::uint64_t writeOffset_ = 0;
    bool compactionScheduled_ = false;
    bool tailUncertain_ = false;
    bool closed_ = false;
};

} // namespace yurn
