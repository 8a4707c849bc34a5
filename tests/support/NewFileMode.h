#pragma once

#include <sys/stat.h>

namespace mw::test {

// The mode a program gives a new file under this process's umask (0666 less
// the umask), read with umask() itself: for tests, which set no umask on
// another thread meanwhile.
inline mode_t newFileModeHere()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace mw::test
