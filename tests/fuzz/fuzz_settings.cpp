// The settings file reader on arbitrary file contents, through the main
// window's own key table, followed by writing the settings back.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/programdir.h"
#include "shell/form1.h"

namespace {

struct World {
    int argc = 1;
    char arg0[16] = "fuzz_settings";
    char* argv[2] = {arg0, nullptr};
    QApplication* app;
    QTemporaryDir dir;
    MainWindow* form;
    World()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        SetProgramDir(dir.path());
        form = new MainWindow(256, QStringLiteral("small"));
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
    {
        QFile f(ProgramDir() + QStringLiteral("initfile.txt"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    w.form->LoadSettings();
    const QByteArray written = w.form->Settings().Render(QStringLiteral("2026/12/16"));
    (void)written;
    w.form->intake().InfoLines.clear();
    return 0;
}
