// For the whole test program: the downloads refuse every host that is not
// on the loopback interface, and such a request fails the running test; the
// browser opener only records.
#include <gtest/gtest.h>

#include "links/downloader.h"
#include "links/web_links.h"
#include "tests/links/web_test_support.h"

using namespace korvantis::links;

namespace websupport {
namespace {
bool g_browserWorks = true;
}
QList<QUrl>& OpenedPages()
{
    static QList<QUrl> pages;
    return pages;
}
void SetBrowserWorks(bool works) { g_browserWorks = works; }
}  // namespace websupport

namespace {

class LoopbackOnlyEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        download_guard::SetLoopbackOnly(true);
        download_guard::SetOutsideRequestHook(
            [](const QUrl& url) { ADD_FAILURE() << "a request would leave the loopback interface: " << url.toString().toStdString(); });
        SetBrowserOpener([](const QUrl& url) {
            websupport::OpenedPages() << url;
            return websupport::g_browserWorks;
        });
    }
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new LoopbackOnlyEnvironment);

}  // namespace
