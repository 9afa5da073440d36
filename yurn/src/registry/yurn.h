// Yurn: the engine facade and type registry.
//
// Start-up registers every record adapter once, then opens its boxes:
//
//   yurn::Yurn::registerAdapter(std::make_shared<ShopAdapter>());
//   yurn::Yurn::setExecutor(std::make_shared<QtExecutor>());      // events on the Qt loop
//   yurn::Yurn::setErrorHook([](const std::string &title, const std::string &message) { ... });
//   auto shop = yurn::Yurn::openBox<Shop>("shop_db", dbFolder);    // Box<Shop>
//   auto same = yurn::Yurn::box<Shop>("shop_db");                 // YurnError for another type
//
// Box names are lower-cased. Everything is synchronous and throws on failure
// (YurnError, FileError, std::out_of_range, ...). Yurn forwards to one process-wide
// YurnImpl; tests may make their own YurnImpl.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "backend/damage_report.h"
#include "backend/file_change_report.h"
#include "box/box.h"
#include "registry/type_registry.h"
#include "util/executor.h"

namespace yurn {

class Env;
class BackendManager;

// Told about problems that did not fail the call that met them: a compaction that
// failed after its write was committed, a box file cut back after a crash (with the
// path of the copy kept beside it).
using ErrorHook = std::function<void(const std::string &title, const std::string &message)>;

class YurnImpl : public TypeRegistryImpl {
public:
    YurnImpl();
    ~YurnImpl() override;

    // Chooses the file layer (tests inject faults through it). Default: POSIX files.
    void setEnv(std::shared_ptr<Env> env);
    Env &env() const { return *env_; }
    void setExecutor(std::shared_ptr<Executor> executor) { executor_ = std::move(executor); }
    const std::shared_ptr<Executor> &executor() const { return executor_; }
    void setErrorHook(ErrorHook hook) { errorHook_ = std::move(hook); }
    // Told when an opening found a damaged box file and cut what could not be read
    // (box name, kept copy, records kept and cut), before the error hook gets its text.
    void setDamageHook(DamageHook hook) { damageHook_ = std::move(hook); }
    // Told when an open box found its file replaced, deleted or cut from outside and
    // wrote what it holds back to it, or could not (FileChangeReport). Without a hook the
    // report goes to the error hook.
    void setFileChangeHook(FileChangeHook hook) { fileChangeHook_ = std::move(hook); }
    // Told at each opening of a box beside which an earlier write-back kept a file found
    // at its place that holds records the box did not hold (FoundFileNotice), as long as
    // that file is there. Without a hook the notice goes to the error hook.
    void setFoundFileHook(FoundFileHook hook) { foundFileHook_ = std::move(hook); }
    void reportError(const std::string &title, const std::string &message) const;
    void reportFileChange(const FileChangeReport &report) const;
    // Looks at every open box's file and lock (BoxImpl::checkFile, checkLock): for when
    // the program comes back to the front, or before it ends, since a file may have been
    // replaced or deleted meanwhile without a write to show it. Never throws: a box that
    // cannot write its file back tells the file-change hook. Returns the boxes that did.
    std::size_t checkBoxFiles();

    template <class E>
    Box<E> openBox(const std::string &name, const std::string &folder)
    {
        return Box<E>(openBoxInternal(name, folder, std::type_index(typeid(E)), typeNameOf<E>()));
    }
    Box<Value> openBox(const std::string &name, const std::string &folder)
    {
        return openBox<Value>(name, folder);
    }
    template <class E>
    Box<E> box(const std::string &name) const
    {
        return Box<E>(getBoxInternal(name, std::type_index(typeid(E))));
    }
    bool isBoxOpen(const std::string &name) const;
    std::shared_ptr<BoxImpl> getBoxWithoutCheckInternal(const std::string &name) const override;
    void unregisterBox(const std::string &name);
    void deleteBoxFromDisk(const std::string &name, const std::string &folder);
    // Closes every open box; a failure on the way is told through the error hook and
    // never stops the closing of the others.
    void closeAll();

    std::shared_ptr<BoxImpl> openBoxInternal(const std::string &name, const std::string &folder,
                                             std::type_index valueType, const std::string &typeName);
    std::shared_ptr<BoxImpl> getBoxInternal(const std::string &name, std::type_index valueType) const;

    template <class E>
    static std::string typeNameOf()
    {
        if constexpr (std::is_same_v<E, Value>)
            return "dynamic";
        else
            return demangle(typeid(E).name());
    }
    static std::string demangle(const char *name);

private:
    std::shared_ptr<Env> env_;
    std::shared_ptr<Executor> executor_;
    ErrorHook errorHook_;
    DamageHook damageHook_;
    FileChangeHook fileChangeHook_;
    FoundFileHook foundFileHook_;
    std::unordered_map<std::string, std::shared_ptr<BoxImpl>> boxes_;
};

// The process-wide engine.
class Yurn {
public:
    static YurnImpl &instance();

    template <class A>
    static void registerAdapter(std::shared_ptr<A> adapter, bool internal = false)
    {
        instance().registerAdapter(std::move(adapter), internal);
    }
    template <class E>
    static Box<E> openBox(const std::string &name, const std::string &folder)
    {
        return instance().openBox<E>(name, folder);
    }
    static Box<Value> openBox(const std::string &name, const std::string &folder)
    {
        return instance().openBox(name, folder);
    }
    template <class E>
    static Box<E> box(const std::string &name)
    {
        return instance().box<E>(name);
    }
    static bool isBoxOpen(const std::string &name) { return instance().isBoxOpen(name); }
    static void deleteBoxFromDisk(const std::string &name, const std::string &folder)
    {
        instance().deleteBoxFromDisk(name, folder);
    }
    static void setExecutor(std::shared_ptr<Executor> executor) { instance().setExecutor(std::move(executor)); }
    static void setErrorHook(ErrorHook hook) { instance().setErrorHook(std::move(hook)); }
    static void setDamageHook(DamageHook hook) { instance().setDamageHook(std::move(hook)); }
    static void setFileChangeHook(FileChangeHook hook) { instance().setFileChangeHook(std::move(hook)); }
    static void setFoundFileHook(FoundFileHook hook) { instance().setFoundFileHook(std::move(hook)); }
    static std::size_t checkBoxFiles() { return instance().checkBoxFiles(); }
};

} // namespace yurn
