#include <QApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "shell/program_run.h"

using namespace korvantis::shell;

#ifndef KORVANTIS_CAPACITY
#define KORVANTIS_CAPACITY 256
#endif
#ifndef KORVANTIS_VARIANT
#define KORVANTIS_VARIANT "small"
#endif

// The one place where the capacity of the aircraft table is chosen.
constexpr int kPlaneCapacity = KORVANTIS_CAPACITY;

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Blocks of 128 KiB and more get mappings of their own, returned to the
    // system when freed.  The decoded-data list is a document of some
    // megabytes that grows by reallocation and is emptied every minute
    // (20000 lines): with glibc's default, the first such block freed raises
    // the limit to its size, and from then on the list's blocks are carved
    // out of the main heap between the program's small allocations, where a
    // grown block rarely finds its old place free again.  The heap then
    // grows by a few megabytes every few minutes while the program's use
    // stays the same.  Setting the limit keeps it where it is, and with it
    // the limit for giving back the free top of a heap (glibc raises that
    // one to twice the other): a thread's arena no longer keeps the
    // megabytes of a burst of work long after it freed them.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvantis"));
    return RunProgram(kPlaneCapacity, QStringLiteral(KORVANTIS_VARIANT), QApplication::arguments());
}
