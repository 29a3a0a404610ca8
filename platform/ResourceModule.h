#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// One user-interface text of a resource module. Resource 0 is the string table, keyed by
// string id; menu and dialog texts that have no string id use their resource key
// (MenuResource, DialogResource) and item id. The text is UTF-8.
struct ResourceText {
    uint32_t resource;
    uint32_t id;
    const char* utf8;
};

constexpr uint32_t kStringTable = 0;

// Menus and dialogs share the numbers of their resource ids (dialog 138 and menu 138 are
// not the same resource), so their rows are keyed by these. A menu's items are keyed by
// command id (its popups by the ids the menu gives them); a dialog's caption is item 0,
// its controls go by control id, labels without an id by 30001, 30002, ... in reading
// order, and the items of a list by ListItemId.
constexpr uint32_t MenuResource(uint32_t n)
{
    return 0x10000u | n;
}
constexpr uint32_t DialogResource(uint32_t n)
{
    return 0x20000u | n;
}
constexpr uint32_t kFirstUnnamedLabel = 30001;
constexpr uint32_t ListItemId(uint32_t control, uint32_t index)
{
    return control * 100 + index;
}

// The export a language module offers: its whole table, with the number of entries in
// *count. The table must stay valid while the module is loaded.
extern "C" {
using GetResourceTextsFunction = const ResourceText* (*)(size_t* count);
}
inline constexpr const char kGetResourceTextsExport[] = "GetResourceTexts";
// A language module's version function (ProgramModule.h): the version of this table's
// layout it was built with; a module of another one is refused before it is asked for
// its table.
inline constexpr const char kResourceTextsVersionExport[] = "ResourceTextsVersion";
inline constexpr int kResourceTextsVersion = 1;

// Where every user-interface text comes from: the active language module first, then the
// program's built-in English table. Lookups are hash lookups into an index built when a
// table is installed, and may be made from any thread.
class ResourceModule {
public:
    ResourceModule() = delete;

    // Installs the program's own table. The entries are copied; the first entry of a
    // duplicated (resource, id) wins.
    static void SetBuiltIn(std::span<const ResourceText> texts);

    // Loads a language module (a shared library given by absolute path) by the rule of
    // every module the program loads (ProgramModule.h) and makes its texts active. A
    // relative path, a file that does not load, a module without the two exports, of
    // another version or with an empty table gives false and leaves the active texts as
    // they were.
    static bool LoadLanguageModule(const QString& absolutePath);
    // The program's own texts are active again; the module stays loaded.
    static void UnloadLanguageModule();
    static bool IsLanguageModuleLoaded();

    // Text of a string id or an item; empty when neither table has it.
    static QString LoadString(uint32_t id);
    static QString ItemText(uint32_t resource, uint32_t id);

    // Like ItemText, but tells a missing entry from an empty text.
    static std::optional<QString> FindText(uint32_t resource, uint32_t id);
};
