#pragma once

// What the speech benchmarks share: the saved session of a given size, the home screen's
// services with a settings file (the speech languages are set up from it: without a store there
// is no voice) and a real speech engine, and the wait for its voices.
#include "home_screen_fixture.h"
#include "saved_session_fixture.h"
#include "services/qt_preference_store.h"
#include "state/speech_controller.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace scrivio::bench {

inline int fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

// The app data folder inside documents, holding a saved session of characters; "" when it
// cannot be prepared.
inline QString prepareSavedSession(const QTemporaryDir &documents, qsizetype characters, int argc, char **argv)
{
    const QString appData = documents.filePath(QStringLiteral("data"));
    if (!QDir().mkpath(appData)
        || !writeSavedSession(QDir(appData).filePath(QLatin1String(session_file::kFileName)), characters, argc, argv))
        return {};
    return appData;
}

// The home screen's fakes, a settings file in documents and engine as the speech engine; the
// Bluetooth client is returned to play the pen.
inline std::shared_ptr<test::FakeBleCentral> addSpeechHomeServices(const QTemporaryDir &documents,
                                                                   const QString &appData,
                                                                   std::shared_ptr<platform::TextToSpeech> engine)
{
    auto central = addHomeScreenFakes(documents.path(), appData);
    auto &registry = ServiceRegistry::instance();
    registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
        QtPreferenceStore::openFile(documents.filePath(QStringLiteral("settings.ini")))));
    registry.add<platform::TextToSpeech>(std::move(engine));
    return central;
}

// Whether the engine's voices came, with one for the speech language.
inline bool waitForVoices(const SpeechController *speech)
{
    return QTest::qWaitFor([speech] { return !speech->voices().isEmpty(); }, 30000)
        && speech->synthesisLanguage().name != QStringLiteral("N/A");
}

} // namespace scrivio::bench
