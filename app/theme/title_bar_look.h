#pragma once

#include <optional>

class QWidget;

namespace scrivio {

// Makes the title bar of the top-level native window that holds window dark or light, or with
// nullopt lets it follow the system's choice again. Only Windows draws that title bar for us:
// elsewhere it does nothing.
void setTitleBarLook(QWidget *window, std::optional<bool> dark);

} // namespace scrivio
