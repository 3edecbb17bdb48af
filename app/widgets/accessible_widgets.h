#pragma once

namespace scrivio {

// Tells Qt's accessibility how the program's own widgets present themselves where their base
// class would say something else: a Toast is an alert whose name and text are its message, a
// StateToolButton a push button that is checked or not. Installed once, before those widgets
// are first asked about.
void installAccessibleWidgets();

} // namespace scrivio
