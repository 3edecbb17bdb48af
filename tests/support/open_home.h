#pragma once

#include "my_app.h"
#include "navigation/navigator.h"
#include "page/home_page.h"
#include "utils/ble/ble_helper.h"

#include <QTest>

#include <optional>

namespace scrivio::test {

// Starts the app in app and waits for its home screen: shown, active, and the pen link seeing
// Bluetooth on.
inline void openHome(std::optional<MyApp> &app)
{
    using namespace std::chrono_literals;
    app.emplace(AppOptions{1ms});
    app->resize(900, 600);
    app->show();
    QVERIFY(QTest::qWaitForWindowActive(&*app));
    QTRY_VERIFY(qobject_cast<HomePage *>(app->navigator()->top()));
    QTRY_VERIFY(BLEHelper::INSTANCE.isOpenBLE());
}

} // namespace scrivio::test
