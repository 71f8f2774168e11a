// "korvantis-sim KIND --help" as a user types it: every kind answers with
// its options and their units on standard output and ends with 0; a wrong
// option still ends with the usage and 2.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#ifdef KV_SIM_PROGRAM

namespace {

// A code of -1 means the program did not finish in time or did not exit normally.
struct SimRun {
    int code = -1;
    QString out, err;
};

SimRun RunSim(const QStringList& args)
{
    // KV_SIM_PROGRAM is the path to the program, and the whole file compiles only when it is
    // defined.
    QProcess p;
    p.start(QStringLiteral(KV_SIM_PROGRAM), args);
    SimRun r;
    // After 20 s the process is killed and an empty result is returned, so a hung program fails
    // the test instead of blocking it.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    // A crash returns -1 rather than exitCode, which has no meaning without a normal exit.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

struct KindOptions {
    const char* kind;
    QStringList options;
    QStringList units;
};

// Lists, for each kind, the options and the unit words its help text must contain. A unit appears
// only once even if several options share it.
const KindOptions kKinds[] = {
    {"orvex", {"--aircraft", "--lat", "--lon", "--seed", "--baud", "--fw", "--copy-to"}, {"degrees", "bit/s", "TCP port"}},
    {"gns5890", {"--aircraft", "--lat", "--lon", "--baud", "--fw"}, {"degrees", "bit/s"}},
    {"rxcontrol", {"--aircraft", "--lat", "--lon", "--baud"}, {"degrees", "bit/s"}},
    {"beast", {"--aircraft", "--lat", "--lon", "--baud", "--copy-to"}, {"degrees", "bit/s"}},
    {"rawpeer", {"--port", "--binary", "--aircraft", "--lat", "--lon", "--seed"}, {"TCP port", "degrees"}},
    {"gps",
     {"--lat", "--lon", "--baud", "--talker", "--signalids", "--nochecksum", "--noise", "--invalid", "--coldstart",
      "--stop", "--seed"},
     {"degrees", "bit/s", "seconds"}},
    {"feed",
     {"--listen", "--connect", "--rate", "--frames", "--binary", "--read", "--read-buffer", "--watch", "--settle",
      "--aircraft", "--lat", "--lon", "--seed"},
     {"port", "frames a second", "bytes", "seconds", "degrees"}},
    {"http", {"--root", "--port", "--terrain", "--404", "--truncate", "--stall", "--silent", "--hostile"}, {"TCP port", "bytes"}},
};

}  // namespace

TEST(SimulatorHelp, EveryKindTellsItsOptionsWithTheirUnits)
{
    for (const KindOptions& k : kKinds) {
        // The three spellings of a help request must give the same result.
        for (const QStringList& args : {QStringList{QLatin1String(k.kind), QStringLiteral("--help")},
                                        QStringList{QLatin1String(k.kind), QStringLiteral("-h")},
                                        QStringList{QStringLiteral("help"), QLatin1String(k.kind)}}) {
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            const SimRun r = RunSim(args);
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            // Help goes only to standard output; any text on standard error counts as a failure.
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("korvantis-sim "))) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(QLatin1String(k.kind))) << r.out.toStdString();
            for (const QString& o : k.options)
                EXPECT_TRUE(r.out.contains(QStringLiteral("  ") + o + QLatin1Char(' '))) << o.toStdString();
            for (const QString& u : k.units)
                EXPECT_TRUE(r.out.contains(u)) << u.toStdString();
            // The other kinds' texts are not part of it.
            EXPECT_EQ(r.out.count(QStringLiteral("korvantis-sim ")), 1) << r.out.toStdString();
        }
    }
}

TEST(SimulatorHelp, HelpAloneListsEveryKindAndAWrongOptionGivesTheUsage)
{
    const SimRun all = RunSim({QStringLiteral("--help")});
    EXPECT_EQ(all.code, 0);
    for (const KindOptions& k : kKinds)
        EXPECT_TRUE(all.out.contains(QLatin1String(k.kind))) << k.kind;

    struct Wrong {
        QStringList args;
        const char* says;
    };
    // Each bad command line is paired with the text expected on standard error; "usage" stands for
    // the general usage text.
    const Wrong wrong[] = {
        {{QStringLiteral("orvex"), QStringLiteral("--bogus")}, "unknown or incomplete option --bogus"},
        {{QStringLiteral("feed"), QStringLiteral("--rate")}, "option --rate needs a number"},
        {{QStringLiteral("http"), QStringLiteral("--port")}, "option --port needs a value"},
        {{QStringLiteral("nosuchkind")}, "usage"},
        {{}, "usage"},
    };
    for (const Wrong& w : wrong) {
        SCOPED_TRACE(w.args.join(QLatin1Char(' ')).toStdString());
        const SimRun r = RunSim(w.args);
        EXPECT_EQ(r.code, 2);
        // A "usage" case also passes when the error shows the orvex usage line, so the general
        // text counts whichever way it is worded.
        EXPECT_TRUE(r.err.contains(QLatin1String(w.says)) || (QLatin1String(w.says) == QLatin1String("usage") &&
                                                              r.err.contains(QStringLiteral("korvantis-sim orvex"))))
            << r.err.toStdString();
    }
}

#endif  // KV_SIM_PROGRAM
