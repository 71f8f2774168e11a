#include "platform/programdir.h"

#include <QCoreApplication>
#include <QDir>

namespace korvantis::platform {

namespace {
QString g_dir;
}

QString ProgramDir()
{
    if (g_dir.isEmpty()) {
        const QByteArray env = qgetenv("KORVANTIS_HOME");
        QString d;
        if (!env.isEmpty())
            d = QDir(QString::fromLocal8Bit(env)).absolutePath();
        else if (QCoreApplication::instance())
            d = QCoreApplication::applicationDirPath();
        else
            d = QDir::currentPath();
        if (!d.endsWith(QLatin1Char('/')))
            d += QLatin1Char('/');
        g_dir = d;
    }
    return g_dir;
}

void SetProgramDir(const QString& dir)
{
    g_dir = dir;
    if (!g_dir.isEmpty() && !g_dir.endsWith(QLatin1Char('/')))
        g_dir += QLatin1Char('/');
}

}  // namespace korvantis::platform
