// The settings file reader on arbitrary file contents, through the main
// window's own key table, followed by writing the settings back; the checks
// are in settings_checks.h.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "platform/programdir.h"
#include "shell/main_window.h"
#include "tests/fuzz/settings_checks.h"

using namespace korvantis::platform;
using namespace korvantis::shell;

namespace {

struct World {
    int argc = 1;
    char arg0[16] = "fuzz_settings";
    char* argv[2] = {arg0, nullptr};
    QApplication* app;
    QTemporaryDir dir;
    MainWindow* form;
    QByteArray defaults;
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        // A fixed folder when asked for one: the deterministic pass needs the
        // same path, byte for byte, in every run.
        const QByteArray fixed = qgetenv("KORVANTIS_FUZZ_HOME");
        if (!fixed.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(fixed));
            SetProgramDir(QString::fromLocal8Bit(fixed));
        } else {
            SetProgramDir(dir.path());
        }
        form = new MainWindow(256, QStringLiteral("small"));
        defaults = form->Settings().Render(fuzz::SettingsDate());
    }
};

World& TheWorld()
{
    static World* w = new World;
    return *w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& w = TheWorld();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::string bad = fuzz::CheckSettings(*w.form, input, w.defaults);
    if (!bad.empty()) {
        std::fprintf(stderr, "settings reader: %s\n", bad.c_str());
        std::abort();
    }
    return 0;
}
