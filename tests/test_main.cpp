#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>

#include "shell/shipped_data.h"

// The leak checker's options, whoever starts the tests: the suppressions of
// what system libraries keep until the process ends.  Thread-local storage
// is scanned (the default): blocks that a thread's storage holds, as the
// dynamic loader's for a library loaded at run time, are no leaks.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" KV_FIXTURES "/../lsan.supp";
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
