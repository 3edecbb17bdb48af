#pragma once

#include "fakes.h"
#include "registry_scope.h"
#include "scrivio/file_asset_bundle.h"
#include "services/qt_preference_store.h"

#include <QDir>

namespace scrivio::test {

// What every screen needs to open: the documents folder and the settings file in folder, and
// the program's real assets.
inline void addScreenServices(RegistryScope &registry, const QDir &folder)
{
    registry.add<platform::DocumentsFolder>(std::make_shared<FakeDocumentsFolder>(folder.path()));
    registry.add<platform::AssetBundle>(std::make_shared<FileAssetBundle>(QStringLiteral(SCRIVIO_TEST_ASSETS_ROOT)));
    registry.add<platform::PreferenceStore>(std::shared_ptr<platform::PreferenceStore>(
        QtPreferenceStore::openFile(folder.filePath(QStringLiteral("settings.ini")))));
}

} // namespace scrivio::test
