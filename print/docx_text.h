#pragma once
// Text from a Word document's JSON on its way into XML.
#include <string>
#include <string_view>

// The text escaped for XML character data and attribute values. Characters that XML 1.0 does not
// allow, and every byte that starts no valid UTF-8 sequence, become U+FFFD.
std::string xmlText(std::string_view text);
void appendXmlText(std::string& out, std::string_view text);

// Six hexadecimal digits (RRGGBB, either case), the only colour form that is written.
bool isHexColor(std::string_view text);
