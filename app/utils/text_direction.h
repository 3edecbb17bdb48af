#pragma once

#include <QStringView>
#include <Qt>

#include <optional>

namespace scrivio {

// The direction the first strong character of text gives, as the Unicode bidirectional
// algorithm finds a paragraph's (a letter of class L, R or AL); none when it has no strong
// character: only digits, punctuation and spaces.
std::optional<Qt::LayoutDirection> firstStrongDirection(QStringView text);

} // namespace scrivio
