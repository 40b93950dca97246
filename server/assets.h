#pragma once
// The files of web/ as the executable carries them (generated at build time by cmake/embed.cmake).
#include <string_view>

namespace assets {
extern const std::string_view pageHtml;   // the register page template
extern const std::string_view kitHtml;    // the print page template
extern const std::string_view coreJs;     // the Core script
extern const std::string_view baseHtml;   // shared markup: dialogs, message strip, busy cover
extern const std::string_view baseCss;    // theme style sheet
extern const std::string_view baseJs;     // the Base script
extern const std::string_view sigHtml;    // signature footer
extern const std::string_view emblemPng;  // 192 x 192
extern const std::string_view logoPng;    // 256 x 256

// The page of the screen that faces the customer.
extern const std::string_view customerHtml;
}  // namespace assets
