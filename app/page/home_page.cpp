#include "home_page.h"

using namespace Qt::StringLiterals;

namespace scrivio {

HomePage::HomePage(QWidget *parent)
    : Page(parent)
{
    setObjectName(u"homePage"_s);
    setAutoFillBackground(true);
}

} // namespace scrivio
