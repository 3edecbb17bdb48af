#include "home_page.h"

#include "utils/ble/ble_helper.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace scrivio {

HomePage::HomePage(QWidget *parent)
    : Page(parent)
{
    setObjectName(u"homePage"_s);
    setAutoFillBackground(true);
}

HomePage::~HomePage()
{
    BLEHelper::INSTANCE.dispose();
}

void HomePage::initState()
{
    // Queued behind the screen's first paint.
    QTimer::singleShot(0, this, &HomePage::afterFirstFrame);
}

void HomePage::afterFirstFrame()
{
    BLEHelper::INSTANCE.init(this);
    BLEHelper::INSTANCE.checkBLE();
}

} // namespace scrivio
