#include <gtest/gtest.h>

#include <cstdio>

#include <QApplication>

#include "app/zt_komba.h"

int main(int argc, char** argv) {
    // No display: also when the build reads the test list from this program.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program starts: the window's own font, on every platform.
    const bool fontLoaded = komba::UseWindowFont();
    ::testing::InitGoogleTest(&argc, argv);
    if (!fontLoaded) {
        std::fprintf(stderr, "the window's font is not in the program's resources\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
