/*
 * Keeps each id's name in a map and stamps every change with a process-wide revision, so an id
 * never set reads as the default name.
 */
#include "ExcelString.h"

#include <atomic>

namespace {

std::atomic<uint64_t> g_nextRevision{1};

} // namespace

ExcelString::ExcelString() : m_defaultName(kDefaultName)
{
    Touch();
}

ExcelString::~ExcelString() = default;

const std::string& ExcelString::GetName(const int& id) const
{
    const auto found = m_names.find(id);
    return found != m_names.end() ? found->second : m_defaultName;
}

void ExcelString::Clear()
{
    m_names.clear();
    Touch();
}

void ExcelString::SetName(const char* name, const int& id)
{
    SetName(std::string(name ? name : ""), id);
}

void ExcelString::SetName(const std::string& name, const int& id)
{
    m_names[id] = name;
    Touch();
}

void ExcelString::Touch()
{
    // Each fetch_add returns a distinct value starting at 1, so no two tables share a revision;
    // relaxed order is enough for that.
    m_revision = g_nextRevision.fetch_add(1, std::memory_order_relaxed);
}
