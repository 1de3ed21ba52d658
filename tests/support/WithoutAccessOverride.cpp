// SPDX-License-Identifier: GPL-3.0-or-later

#include "WithoutAccessOverride.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The calls that glibc does not wrap; libcap would be one more package for three lines.
bool capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0}; // 0: this thread only
    return ::syscall(SYS_capset, &header, data) == 0;
}

constexpr unsigned bit(int capability)
{
    return 1u << (capability % 32);
}

// All three fit in the first word.
constexpr unsigned overrides = bit(CAP_DAC_OVERRIDE) | bit(CAP_DAC_READ_SEARCH) | bit(CAP_FOWNER);

} // namespace

WithoutAccessOverride::WithoutAccessOverride()
{
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data))
        return;
    m_effective[0] = data[0].effective;
    m_effective[1] = data[1].effective;
    if ((data[0].effective & overrides) == 0) {
        m_dropped = true;
        return;
    }
    data[0].effective &= ~overrides;
    m_dropped = setCapabilities(data);
    m_restore = m_dropped;
}

WithoutAccessOverride::~WithoutAccessOverride()
{
    if (!m_restore)
        return;
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data))
        return;
    data[0].effective = m_effective[0];
    data[1].effective = m_effective[1];
    setCapabilities(data);
}
