/*
 * Counts the CPUs in the calling thread's affinity mask, or else asks Qt.
 */
#include "raster/usablecores.h"

#include <QThread>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

int usableCores()
{
#ifdef Q_OS_LINUX
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    // Linux gets here too when the kernel's mask outgrows cpu_set_t.
    return std::max(1, QThread::idealThreadCount());
}
