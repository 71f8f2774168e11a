#include <QApplication>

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvantis"));
    return RunProgram(kPlaneCapacity, QStringLiteral(KORVANTIS_VARIANT), QApplication::arguments());
}
