/*
 * Makes text fit for XML by decoding one UTF-8 character at a time, then copying, escaping or
 * replacing it. isHexColor serves the writers that put a colour into an attribute unescaped.
 */
#include "print/docx_text.h"

#include "platform/hex.h"
#include "text/utf8.h"

namespace {

// Leaves out most control characters, the surrogates D800 to DFFF, and FFFE and FFFF.
bool allowedInXml(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
}

std::string_view escapeOf(char c) {
  switch (c) {
    case '"':
      return "&#34;";
    case '\'':
      return "&#39;";
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    // Written raw, these would be turned into spaces in attribute values, and a carriage return
    // into a line feed.
    case '\t':
      return "&#x9;";
    case '\n':
      return "&#xA;";
    case '\r':
      return "&#xD;";
    default:
      return {};
  }
}

}  // namespace

void appendXmlText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    std::size_t len = decodeUtf8(text.substr(i), code);
    if (len == 0 || !allowedInXml(code)) {
      out += kReplacementChar;
      // An invalid byte moves on by one, so the loop always advances; a forbidden character is
      // skipped whole.
      i += len == 0 ? 1 : len;
      continue;
    }
    std::string_view escape = len == 1 ? escapeOf(text[i]) : std::string_view{};
    if (escape.empty()) {
      out.append(text.substr(i, len));
    } else {
      out += escape;
    }
    i += len;
  }
}

std::string xmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendXmlText(out, text);
  return out;
}

bool isHexColor(std::string_view text) {
  if (text.size() != 6) return false;
  for (char c : text) {
    if (platform::hexDigit(c) < 0) return false;
  }
  return true;
}
