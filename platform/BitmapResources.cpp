#include "BitmapResources.h"

#include <mutex>
#include <vector>

namespace {

struct Registration {
    uint32_t token;
    BitmapProvider provider;
    BitmapSizeProvider sizeProvider;
};

// Registrations come from module load and unload hooks, which may run on whatever
// thread loads the module, so the chain has a lock; lookups copy it and ask the
// providers outside the lock.
struct Chain {
    std::mutex lock;
    std::vector<Registration> providers;
    BitmapProvider activeModule = nullptr;
    uint32_t lastToken = 0;
};

Chain& TheChain()
{
    static Chain chain;
    return chain;
}

} // namespace

uint32_t BitmapResources::RegisterProvider(BitmapProvider provider, BitmapSizeProvider sizeProvider)
{
    if (!provider)
        return 0;
    Chain& chain = TheChain();
    std::lock_guard guard(chain.lock);
    const uint32_t token = ++chain.lastToken;
    chain.providers.push_back({token, provider, sizeProvider});
    return token;
}

void BitmapResources::UnregisterProvider(uint32_t token)
{
    Chain& chain = TheChain();
    std::lock_guard guard(chain.lock);
    std::erase_if(chain.providers, [token](const Registration& r) { return r.token == token; });
}

void BitmapResources::SetActiveModuleProvider(BitmapProvider provider)
{
    Chain& chain = TheChain();
    std::lock_guard guard(chain.lock);
    chain.activeModule = provider;
}

namespace {

// The chain in lookup order: the active module first, then the providers.
std::vector<Registration> LookupOrder()
{
    Chain& chain = TheChain();
    std::lock_guard guard(chain.lock);
    std::vector<Registration> order;
    order.reserve(chain.providers.size() + 1);
    if (chain.activeModule)
        order.push_back({0, chain.activeModule, nullptr});
    order.insert(order.end(), chain.providers.begin(), chain.providers.end());
    return order;
}

} // namespace

QPixmap BitmapResources::Load(uint32_t id)
{
    QPixmap bitmap;
    for (const Registration& r : LookupOrder()) {
        if (r.provider(id, &bitmap) && !bitmap.isNull())
            return bitmap;
        bitmap = QPixmap();
    }
    return bitmap;
}

QSize BitmapResources::Size(uint32_t id)
{
    for (const Registration& r : LookupOrder()) {
        QSize size;
        if (r.sizeProvider) {
            if (r.sizeProvider(id, &size) && !size.isEmpty())
                return size;
            continue;
        }
        QPixmap bitmap;
        if (r.provider(id, &bitmap) && !bitmap.isNull())
            return bitmap.deviceIndependentSize().toSize();
    }
    return QSize(0, 0);
}
