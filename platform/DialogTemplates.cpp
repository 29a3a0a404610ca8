/*
 * Keeps a process-wide list of builders, each tagged with a rising token, in a function-local
 * static. Build copies the builders under the lock and calls them after releasing it, in
 * registration order, stopping at the first that returns true. Because the lock is not held, a
 * builder may register or unregister without deadlocking.
 */
#include "DialogTemplates.h"

#include <mutex>
#include <vector>

namespace {

struct Registration {
    uint32_t token;
    DialogTemplateBuilder builder;
};

struct Builders {
    std::mutex lock;
    std::vector<Registration> list;
    uint32_t lastToken = 0;
};

Builders& TheBuilders()
{
    static Builders builders;
    return builders;
}

} // namespace

uint32_t DialogTemplates::RegisterBuilder(DialogTemplateBuilder builder)
{
    if (!builder)
        return 0;
    Builders& builders = TheBuilders();
    std::lock_guard guard(builders.lock);
    // Tokens start at 1, which leaves 0 free as the result for a null builder.
    const uint32_t token = ++builders.lastToken;
    builders.list.push_back({token, builder});
    return token;
}

void DialogTemplates::UnregisterBuilder(uint32_t token)
{
    Builders& builders = TheBuilders();
    std::lock_guard guard(builders.lock);
    // A token that is unknown or already removed matches nothing and leaves the list as it is.
    std::erase_if(builders.list, [token](const Registration& r) { return r.token == token; });
}

bool DialogTemplates::Build(uint32_t templateId, QWidget* content)
{
    if (!content)
        return false;
    std::vector<DialogTemplateBuilder> order;
    {
        Builders& builders = TheBuilders();
        std::lock_guard guard(builders.lock);
        for (const Registration& r : builders.list)
            order.push_back(r.builder);
    }
    for (DialogTemplateBuilder builder : order) {
        if (builder(templateId, content))
            return true;
    }
    return false;
}
