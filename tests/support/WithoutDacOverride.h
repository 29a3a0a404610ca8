#pragma once

#include <cstdint>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root writes into read-only folders; without CAP_DAC_OVERRIDE it meets the folder's mode
// like anyone else. Threads started meanwhile (the engine worker) inherit the drop.
// alsoDropped: further capabilities gone for the scope, as bits (1u << CAP_DAC_READ_SEARCH,
// which would still let root read a file it may not).
class WithoutDacOverride {
public:
    explicit WithoutDacOverride(uint32_t alsoDropped = 0)
    {
        if (geteuid() != 0)
            return;
        m_header = {_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | alsoDropped);
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutDacOverride()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};
