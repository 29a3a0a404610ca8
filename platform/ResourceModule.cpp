#include "ResourceModule.h"

#include "ProgramModule.h"

#include <QFileInfo>
#include <dlfcn.h>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

namespace {

// A module that claims more entries than this is broken; its table is not read.
constexpr size_t kMaxModuleTexts = 1u << 20;

using TextIndex = std::unordered_map<uint64_t, QString>;

constexpr uint64_t Key(uint32_t resource, uint32_t id)
{
    return (uint64_t(resource) << 32) | id;
}

// Texts are converted once here, so a lookup is a hash probe and a shared-string copy.
TextIndex BuildIndex(std::span<const ResourceText> texts)
{
    TextIndex index;
    index.reserve(texts.size());
    for (const ResourceText& text : texts) {
        if (text.utf8)
            index.try_emplace(Key(text.resource, text.id), QString::fromUtf8(text.utf8));
    }
    return index;
}

struct Modules {
    std::shared_mutex lock;
    TextIndex builtIn;
    TextIndex language;
    // The active language module; it stays loaded, as every module once opened does.
    void* library = nullptr;
};

Modules& TheModules()
{
    static Modules modules;
    return modules;
}

const QString* Find(const TextIndex& index, uint64_t key)
{
    const auto found = index.find(key);
    return found == index.end() ? nullptr : &found->second;
}

} // namespace

void ResourceModule::SetBuiltIn(std::span<const ResourceText> texts)
{
    TextIndex index = BuildIndex(texts);
    Modules& modules = TheModules();
    std::unique_lock guard(modules.lock);
    modules.builtIn.swap(index);
}

bool ResourceModule::LoadLanguageModule(const QString& absolutePath)
{
    // A relative name would be looked up along the library search path; only the file
    // the caller means may be loaded.
    const QFileInfo info(absolutePath);
    if (absolutePath.isEmpty() || !info.isAbsolute() || !info.isFile())
        return false;

    void* library = OpenModuleFile(absolutePath, kResourceTextsVersionExport, kResourceTextsVersion, nullptr,
                                   {kGetResourceTextsExport});
    if (!library)
        return false;
    const auto getTexts =
        reinterpret_cast<GetResourceTextsFunction>(::dlsym(library, kGetResourceTextsExport));
    size_t count = 0;
    const ResourceText* texts = getTexts(&count);
    if (!texts || count == 0 || count > kMaxModuleTexts)
        return false;
    TextIndex index = BuildIndex(std::span(texts, count));

    Modules& modules = TheModules();
    std::unique_lock guard(modules.lock);
    modules.language.swap(index);
    modules.library = library;
    return true;
}

void ResourceModule::UnloadLanguageModule()
{
    Modules& modules = TheModules();
    std::unique_lock guard(modules.lock);
    modules.language.clear();
    modules.library = nullptr;
}

bool ResourceModule::IsLanguageModuleLoaded()
{
    Modules& modules = TheModules();
    std::shared_lock guard(modules.lock);
    return modules.library != nullptr;
}

std::optional<QString> ResourceModule::FindText(uint32_t resource, uint32_t id)
{
    const uint64_t key = Key(resource, id);
    Modules& modules = TheModules();
    std::shared_lock guard(modules.lock);
    if (const QString* text = Find(modules.language, key))
        return *text;
    if (const QString* text = Find(modules.builtIn, key))
        return *text;
    return std::nullopt;
}

QString ResourceModule::ItemText(uint32_t resource, uint32_t id)
{
    return FindText(resource, id).value_or(QString());
}

QString ResourceModule::LoadString(uint32_t id)
{
    return ItemText(kStringTable, id);
}
