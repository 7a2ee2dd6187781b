/*
 * Keeps the most recently constructed host as current; destruction clears it only while it is
 * still current.
 */
#include "platform/controls/programhost.h"

namespace {
TProgramHost* g_current = nullptr;
} // namespace

TProgramHost* TProgramHost::current()
{
    return g_current;
}

TProgramHost::TProgramHost()
{
    g_current = this;
}

TProgramHost::~TProgramHost()
{
    if (g_current == this)
        g_current = nullptr;
}
