// The leak checker stays on for the program's own code while it ignores
// what the dynamic loader keeps for libraries loaded at run time.  A child
// process of the test program loads Qt's TLS backend and an image plugin
// (as the downloads and backgrounds do), then leaks one block of its own; the
// report must name exactly that block.  The child runs without a symbolizer,
// as on a machine that has none, so a suppression that only matches named
// frames fails here too.
#include <QByteArray>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSslSocket>

#include "tests/test_support.h"

namespace {

// The size of the block leaked on purpose: distinctive in the report.
constexpr int kLeakedBytes = 4242;

volatile char* leakHolder = nullptr;

[[gnu::noinline]] void LeakOneBlock()
{
    leakHolder = new char[kLeakedBytes];
    leakHolder[0] = 1;
    leakHolder = nullptr;
}

} // namespace

int LeakOnPurposeChild()
{
    // Libraries loaded at run time, with thread-local storage of their own.
    (void)QSslSocket::supportsSsl();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    picture.save(&out, "JPG");
    QBuffer in(&jpeg);
    QImageReader reader(&in, "JPG");
    (void)reader.read();
    LeakOneBlock();
    return 0;
}

#if defined(KV_TEST_ASAN)
namespace {
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
} // namespace

TEST(LeakCheck, ReportsALeakOfOurOwnCodeAndNothingOfTheLoader)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LSAN_OPTIONS", "symbolize=0");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--leak-on-purpose"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string report = child.readAllStandardError().toStdString();
    EXPECT_NE(child.exitCode(), 0) << report;
    EXPECT_TRUE(Contains(report, "detected memory leaks")) << report;
    EXPECT_TRUE(Contains(report, "Direct leak of " + std::to_string(kLeakedBytes) + " byte(s) in 1 object(s)")) << report;
    // Nothing else: the loader's records are not reported.
    EXPECT_TRUE(Contains(report, "SUMMARY: AddressSanitizer: " + std::to_string(kLeakedBytes) +
                                      " byte(s) leaked in 1 allocation(s)."))
        << report;
}
#endif
