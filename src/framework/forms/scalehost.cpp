/*
 * Stores one replaceable ScaleHost; scale_host() returns a reference to it, not a snapshot.
 */
#include "scalehost.h"

namespace {

ScaleHost& host()
{
    static ScaleHost h;
    return h;
}

}  // namespace

void set_scale_host(ScaleHost h)
{
    host() = std::move(h);
}

const ScaleHost& scale_host()
{
    return host();
}
