#pragma once

#include <QStringList>

namespace scrivio {

// The reading fonts that come with the program (OpenDyslexic and Andika, in the assets with
// their licences), added to the fonts it can use: the families they give. One that is missing or
// cannot be read is left out with one log line; the interface font is always there instead.
QStringList addReadingFonts();

} // namespace scrivio
