#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>

#include "shell/shipped_data.h"

using namespace korvantis::shell;

// The leak checker's options, whoever starts the tests.  use_tls=0: its
// thread suspender trips over the dynamic thread-local storage of libraries
// loaded at run time ("Tracer caught signal 11") when a thread of theirs is
// still there at the end.  Heap and stack roots are still scanned; what only
// a thread's storage holds (the dynamic loader's blocks, glib's per-thread
// data) is suppressed by module in lsan.supp.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0:suppressions=" KV_FIXTURES "/../lsan.supp";
}

// The child of the leak checker's own test (tests/platform/leak_check_test.cpp).
int LeakOnPurposeChild();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--leak-on-purpose") == 0)
        return LeakOnPurposeChild();
    // Windows start in empty program folders unless a test asks for the
    // shipped map data.
    SetShippedDataInstall(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
