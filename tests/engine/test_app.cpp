// An app library for the engine's tests: each entry point shows a label named after it.
#include "scrivio/app_runner.h"

#include <QLabel>

#define TEST_APP_API extern "C" __attribute__((visibility("default")))

namespace {

void showRoot(const char *name)
{
    auto root = std::make_unique<QLabel>(QString::fromLatin1(name));
    root->setObjectName(QString::fromLatin1(name));
    scrivio::runApp(std::move(root));
}

} // namespace

TEST_APP_API void ScrivioAppMain(void)
{
    showRoot("defaultEntry");
}

TEST_APP_API void AlternateEntry(void)
{
    showRoot("alternateEntry");
}
