// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/pages_at_once.h"

namespace {

// Counts live objects per thread, so wanted() stays true until the last one ends.
thread_local int alive = 0;

} // namespace

PagesAtOnce::PagesAtOnce()
{
    ++alive;
}

PagesAtOnce::~PagesAtOnce()
{
    --alive;
}

bool PagesAtOnce::wanted()
{
    return alive > 0;
}
