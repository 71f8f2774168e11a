#include <QApplication>
#include <gtest/gtest.h>

#include "shell/shipped_data.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Windows start in empty program folders unless a test asks for the
    // shipped map data.
    SetShippedDataInstall(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
