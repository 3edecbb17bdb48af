#pragma once

// The home screen as the benchmarks drive it: the program's own screens and state over the test
// fakes of the platform (Documents and app data folders, assets, a Bluetooth client and a speech
// engine), with a pen connected.
#include "fake_ble_central.h"
#include "fake_text_to_speech.h"
#include "fakes.h"
#include "my_app.h"
#include "navigation/navigator.h"
#include "page/home_page.h"
#include "scrivio/file_asset_bundle.h"
#include "scrivio/service_registry.h"
#include "utils/ble/ble_helper.h"

#include <QCoreApplication>

#include <memory>

namespace scrivio::bench {

// Registers the fakes; the Bluetooth client is returned to play the pen.
inline std::shared_ptr<test::FakeBleCentral> addHomeScreenFakes(const QString &documents, const QString &appData)
{
    auto &registry = ServiceRegistry::instance();
    registry.add<platform::DocumentsFolder>(std::make_shared<test::FakeDocumentsFolder>(documents));
    registry.add<platform::AppDataFolder>(std::make_shared<test::FakeAppDataFolder>(appData));
    registry.add<platform::AssetBundle>(std::make_shared<FileAssetBundle>(QStringLiteral(SCRIVIO_ASSETS_ROOT)));
    auto central = std::make_shared<test::FakeBleCentral>();
    registry.add<platform::BleCentral>(central);
    auto tts = std::make_shared<test::FakeTextToSpeech>();
    tts->voiceList = {{QStringLiteral("Zira"), QStringLiteral("en-US")}};
    registry.add<platform::TextToSpeech>(tts);
    return central;
}

// Shows root at the size of the window and waits for the home screen, then connects the pen.
inline void openHomeWithPen(MyApp &root, test::FakeBleCentral &central, const QString &penId)
{
    root.resize(1280, 720);
    root.show();
    while (!qobject_cast<HomePage *>(root.navigator()->top()) || !BLEHelper::INSTANCE.isOpenBLE())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    central.advertise(penId, QStringLiteral("Scrivio"));
    central.reportConnection(penId, true);
}

} // namespace scrivio::bench
