// Questions about a loaded module: the folder it sits in and its version record.
#include "Parvel.h"
#include "ParvelInternal.h"

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Places of the failure boxes.
constexpr int kPlaceModulePath = 617;
constexpr int kPlaceNoFolder = 692;
constexpr int kPlaceFixedLoad = 752;
constexpr int kPlaceFixedQuery = 759;
constexpr int kPlaceFixedSignature = 765;
constexpr int kPlaceStringLoad = 826;
constexpr int kPlaceStringTranslation = 833;
constexpr int kPlaceStringValue = 848;
constexpr int kPlaceRecordPath = 905;
constexpr int kPlaceRecordHeader = 927;

// A record claiming more than this is damaged.
constexpr uint32_t kMaxRecordEntries = 4096;

// /proc/self/exe links to the running program's file. readlink does not terminate its result, so
// the length n bounds the copy, and a failed or empty read gives empty text.
std::string ExecutablePath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// The link map of a module; null module means the main program.
link_map* LinkMapOf(void* module)
{
    // A null module takes the main program's handle from dlopen(nullptr) and closes it again once
    // the map is read. A handle the caller passed is never closed here.
    void* handle = module ? module : ::dlopen(nullptr, RTLD_LAZY);
    link_map* map = nullptr;
    if (!handle || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0)
        map = nullptr;
    if (!module && handle)
        ::dlclose(handle);
    return map;
}

} // namespace

namespace Parvel {

std::string ModulePath(void* module)
{
    std::string path;
    // For a real handle the link map's name is the loaded file's path; a missing map or name is a
    // failure, with no fall-back to the program's path.
    if (module) {
        const link_map* map = LinkMapOf(module);
        if (!map || !map->l_name)
            return {};
        path = map->l_name;
    }
    // The main program's link map carries no name.
    if (path.empty())
        path = ExecutablePath();
    if (path.empty())
        return {};
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(path), ec);
    // absolute resolves a relative name against the current folder, and lexically_normal drops "."
    // and ".." without touching the disk. With current folder /opt, "./lib/../libX.so" becomes
    // "/opt/libX.so".
    return ec ? std::string() : absolute.lexically_normal().string();
}

std::string BelongingFolderName(const std::string& modulePath)
{
    // "/opt/app/libX.so" has parent "/opt/app" and gives "app"; "/libX.so" has parent "/", whose
    // filename is empty.
    return fs::path(modulePath).parent_path().filename().string();
}

} // namespace Parvel

bool get_belonging_dir_name(void* module, uint32_t size, char* out)
{
    if (size == 0 || !out)
        return false;
    const std::string path = Parvel::ModulePath(module);
    if (path.empty()) {
        Parvel::ShowFailure(kPlaceModulePath);
        return false;
    }
    // The folder is the path's own last folder component; a search for the module's name
    // inside the path would stop at an earlier folder that happens to contain it.
    const std::string name = Parvel::BelongingFolderName(path);
    if (name.empty()) {
        Parvel::ShowFailure(kPlaceNoFolder);
        return false;
    }
    // The name must be strictly shorter than size so that its terminator fits: a 4-byte name needs
    // size 5. A name that does not fit gives false without a box.
    if (name.size() >= size)
        return false;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return true;
}

namespace {

enum class RecordLoad { Found, Missing, Failed };

// The module's own record. dlsym also searches the libraries a module depends on, so a
// record found there belongs to another module and counts as missing.
RecordLoad LoadVersionRecord(void* module, const RzVersionInfo** record)
{
    // A module whose path cannot be read is a failure with its own box; it is kept apart from one
    // that merely lacks a record.
    if (Parvel::ModulePath(module).empty()) {
        Parvel::ShowFailure(kPlaceRecordPath);
        return RecordLoad::Failed;
    }
    const link_map* own = LinkMapOf(module);
    // dlsym needs a handle rather than a link map, so the main program's handle is opened and
    // closed again here, as LinkMapOf does.
    void* handle = module ? module : ::dlopen(nullptr, RTLD_LAZY);
    void* symbol = handle ? ::dlsym(handle, RZ_VERSION_SYMBOL) : nullptr;
    if (!module && handle)
        ::dlclose(handle);
    if (!symbol || !own)
        return RecordLoad::Missing;
    Dl_info info;
    link_map* owner = nullptr;
    // dladdr1 with RTLD_DL_LINKMAP reports the link map of the object holding the symbol's
    // address. A record whose owner is not the module's own map came from a dependency.
    if (!::dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || owner != own)
        return RecordLoad::Missing;

    const auto* found = static_cast<const RzVersionInfo*>(symbol);
    // The header is checked before any of its pointers is read. Magic and size must match this
    // build's layout, both counts are capped at kMaxRecordEntries, and each nonzero count needs a
    // non-null array.
    const bool sound =
        found->magic == RZ_VERSION_MAGIC && found->headerSize == sizeof(RzVersionInfo) &&
        found->translationCount <= kMaxRecordEntries && found->stringCount <= kMaxRecordEntries &&
        (found->translationCount == 0 || found->translations) && (found->stringCount == 0 || found->strings);
    if (!sound) {
        Parvel::ShowFailure(kPlaceRecordHeader);
        return RecordLoad::Failed;
    }
    *record = found;
    return RecordLoad::Found;
}

const char* FindString(const RzVersionInfo& record, const std::string& key)
{
    // The key is compared whole and without regard to case. Entries with a null key or value are
    // skipped, and when keys repeat the first match wins.
    for (uint32_t i = 0; i < record.stringCount; ++i) {
        const RzVersionString& entry = record.strings[i];
        if (entry.key && entry.value && ::strcasecmp(entry.key, key.c_str()) == 0)
            return entry.value;
    }
    return nullptr;
}

} // namespace

bool get_resource_version_fixedfileinfo(void* module, VS_FIXEDFILEINFO* out)
{
    if (!out)
        return false;
    const RzVersionInfo* record = nullptr;
    // Both Missing and Failed end here. A Failed load therefore shows two boxes, the loader's and
    // this one, while a Missing record shows only this one.
    if (LoadVersionRecord(module, &record) != RecordLoad::Found) {
        Parvel::ShowFailure(kPlaceFixedLoad);
        return false;
    }
    // A record without a fixed part has fixedInfoSize 0 and stops here.
    if (record->fixedInfoSize != sizeof(VS_FIXEDFILEINFO)) {
        Parvel::ShowFailure(kPlaceFixedQuery);
        return false;
    }
    if (record->fixedInfo.dwSignature != RZ_VS_FFI_SIGNATURE) {
        Parvel::ShowFailure(kPlaceFixedSignature);
        return false;
    }
    *out = record->fixedInfo;
    return true;
}

bool get_resource_version_string(void* module, const char* key, uint32_t size, char* out)
{
    if (!key || size == 0 || !out)
        return false;
    const RzVersionInfo* record = nullptr;
    if (LoadVersionRecord(module, &record) != RecordLoad::Found) {
        Parvel::ShowFailure(kPlaceStringLoad);
        return false;
    }
    if (record->translationCount == 0) {
        Parvel::ShowFailure(kPlaceStringTranslation);
        return false;
    }
    // Only the first translation is used; its language and code page form the key's hex part.
    // Language 0x0409 with code page 0x04b0 gives "\StringFileInfo\040904b0\", and the caller's
    // key is appended to that.
    const RzVersionTranslation first = record->translations[0];
    char prefix[64];
    std::snprintf(prefix, sizeof(prefix), "\\StringFileInfo\\%04x%04x\\", unsigned(first.language),
                  unsigned(first.codePage));
    const char* value = FindString(*record, prefix + std::string(key));
    // A missing key and a value too long for out show the same box. The value must be strictly
    // shorter than size so that the copy, terminator included, fits.
    if (!value || std::strlen(value) >= size) {
        Parvel::ShowFailure(kPlaceStringValue);
        return false;
    }
    std::memcpy(out, value, std::strlen(value) + 1);
    return true;
}
