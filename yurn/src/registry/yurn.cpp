#include "registry/yurn.h"

#include <algorithm>
#include <cxxabi.h>
#include <iostream>

#include "backend/backend_manager.h"
#include "box/keystore.h"
#include "io/env.h"

namespace yurn {

namespace {
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
    return s;
}
} // namespace

YurnImpl::YurnImpl() : env_(Env::posix()), executor_(std::make_shared<ManualExecutor>()) {}

YurnImpl::~YurnImpl()
{
    try {
        closeAll();
    } catch (...) {
    }
}

void YurnImpl::setEnv(std::shared_ptr<Env> env) { env_ = env ? std::move(env) : Env::posix(); }

void YurnImpl::reportError(const std::string &title, const std::string &message) const
{
    if (errorHook_)
        errorHook_(title, message);
    else
        std::cerr << title << ": " << message << std::endl;
}

void YurnImpl::reportFileChange(const FileChangeReport &report) const
{
    if (fileChangeHook_)
        fileChangeHook_(report);
    else
        reportError(report.title(), report.message());
}

std::size_t YurnImpl::checkBoxFiles()
{
    // A hook may open or close boxes: the boxes open now, held while they are looked at.
    std::vector<std::shared_ptr<BoxImpl>> open;
    open.reserve(boxes_.size());
    for (const auto &[name, box] : boxes_)
        open.push_back(box);
    std::size_t written = 0;
    for (const auto &box : open) {
        if (!box->isOpen())
            continue;
        try {
            if (box->checkFile()) // also looks at its lock
                ++written;
        } catch (const std::exception &) {
            // Told through the file-change or the error hook (once until it is mended).
        }
    }
    return written;
}

std::string YurnImpl::demangle(const char *name)
{
    int status = 0;
    char *out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && out ? out : name;
    std::free(out);
    return result;
}

std::shared_ptr<BoxImpl> YurnImpl::openBoxInternal(const std::string &rawName, const std::string &folder,
                                                   std::type_index valueType, const std::string &typeName)
{
    const std::string name = lower(rawName);
    if (boxes_.count(name))
        return getBoxInternal(name, valueType);
    BackendManager manager(env_);
    auto backend = manager.open(name, folder, [this](const std::string &t, const std::string &m) { reportError(t, m); });
    backend->setDamageHook([this, name](const DamageReport &report) {
        if (damageHook_) {
            DamageReport named = report;
            named.boxName = name;
            damageHook_(named);
        }
    });
    backend->setFoundFileHook([this, name](const FoundFileNotice &notice) {
        FoundFileNotice named = notice;
        named.boxName = name;
        if (foundFileHook_)
            foundFileHook_(named);
        else
            reportError(named.title(), named.message());
    });
    auto box = std::make_shared<BoxImpl>(this, name, std::move(backend), valueType, typeName);
    try {
        box->initialize();
    } catch (...) {
        try {
            box->close();
        } catch (...) {
        }
        throw;
    }
    boxes_[name] = box;
    return box;
}

std::shared_ptr<BoxImpl> YurnImpl::getBoxInternal(const std::string &rawName, std::type_index valueType) const
{
    auto it = boxes_.find(lower(rawName));
    if (it == boxes_.end())
        throw YurnError("Box not found. Did you forget to call Yurn.openBox()?");
    if (it->second->valueType() != valueType)
        throw YurnError("The box \"" + it->first + "\" is already open and of type Box<" +
                        it->second->valueTypeName() + ">.");
    return it->second;
}

bool YurnImpl::isBoxOpen(const std::string &name) const { return boxes_.count(lower(name)) > 0; }

std::shared_ptr<BoxImpl> YurnImpl::getBoxWithoutCheckInternal(const std::string &name) const
{
    auto it = boxes_.find(lower(name));
    return it == boxes_.end() ? nullptr : it->second;
}

void YurnImpl::unregisterBox(const std::string &name) { boxes_.erase(lower(name)); }

void YurnImpl::deleteBoxFromDisk(const std::string &rawName, const std::string &folder)
{
    const std::string name = lower(rawName);
    if (auto it = boxes_.find(name); it != boxes_.end()) {
        auto box = it->second;
        box->deleteFromDisk();
        return;
    }
    BackendManager(env_).deleteBox(name, folder);
}

void YurnImpl::closeAll()
{
    while (!boxes_.empty()) {
        auto box = boxes_.begin()->second;
        // One box that fails to close leaves the others to close all the same.
        try {
            box->close();
        } catch (const std::exception &e) {
            reportError("Box \"" + box->name() + "\" could not be closed cleanly", e.what());
        }
        boxes_.erase(box->name());
    }
}

YurnImpl &Yurn::instance()
{
    static YurnImpl engine;
    return engine;
}

} // namespace yurn
