#pragma once

#include <QString>
#include <string>

namespace qvo::io {

// Object-side texts are bytes; DOM-side texts are the characters U+0000 to
// U+00FF with the same codes.
QString to_dom(const std::string &bytes);
// Characters above U+00FF become '?'.
std::string from_dom(const QString &text);
// As to_dom, for text that goes into the file: characters that XML 1.0 does
// not allow (control characters other than tab, line feed and carriage
// return) become '?', so the file stays well-formed whatever a member holds.
QString to_dom_text(const std::string &bytes);

} // namespace qvo::io
