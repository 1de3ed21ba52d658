// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// While it lives, the calling thread cannot pass over permission bits: root's overrides of file
// access are dropped from its effective capabilities and given back when it goes. A test of what
// an unreadable folder does then runs for real as root too. For a user without them it does
// nothing, as nothing needs dropping.
class WithoutAccessOverride {
public:
    WithoutAccessOverride();
    ~WithoutAccessOverride();
    WithoutAccessOverride(const WithoutAccessOverride&) = delete;
    WithoutAccessOverride& operator=(const WithoutAccessOverride&) = delete;

    // False when the overrides were held and could not be dropped; the test checks it.
    bool isDropped() const { return m_dropped; }

private:
    bool m_dropped = false;
    bool m_restore = false;
    unsigned m_effective[2] = {};
};
