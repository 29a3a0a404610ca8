#pragma once

// Dialog templates by numeric id, as content builders: a module that brings templates
// (the device plug-in) adds a builder while it is loaded; building a template asks the
// builders in the order their modules were loaded and the first that knows the id
// fills the given content widget with the template's child controls.
// User-interface thread only.
#include <cstdint>

class QWidget;

// Fills content with the template's controls and returns true when the builder knows
// the id; otherwise leaves content alone and returns false.
using DialogTemplateBuilder = bool (*)(uint32_t templateId, QWidget* content);

class DialogTemplates {
public:
    DialogTemplates() = delete;

    // Returns the builder's token (never 0), or 0 for a null builder.
    static uint32_t RegisterBuilder(DialogTemplateBuilder builder);
    static void UnregisterBuilder(uint32_t token);

    // False when no builder knows the id (content is then unchanged).
    static bool Build(uint32_t templateId, QWidget* content);
};
