#pragma once

#include <QFont>
#include <string>
#include <string_view>

namespace tw {

// Stored text of a font: family, point size and weight, then the styles that
// are on, separated by ";":  "Arial;9.75;700"  or  "Arial;12;400;italic;underline".
// The weight is Qt's (400 normal, 700 bold); the styles are "italic",
// "underline" and "strikeout", in any order. Blanks around the parts are dropped.
std::string FontText(const QFont& font);
// Raises the invalid-argument error, naming the text, when it is not a font text.
QFont FontFromText(std::string_view text);

}  // namespace tw
