#pragma once
// The pieces of the Windows implementation that are worth testing on their own. Windows builds
// only.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// UTF-8 inside the program, UTF-16 at every Win32 call. Invalid input becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's own text for an error code (a Win32 one, or one of the module's when given),
// without its trailing line break.
std::string errorText(unsigned long code, void* module = nullptr);

// One argument quoted so that CommandLineToArgvW (and the C runtime) reads it back unchanged:
// backslashes count only before a double quote.
std::wstring quoteArgument(std::wstring_view argument);
// The command line of an argument vector for CreateProcessW.
std::wstring commandLine(const std::vector<std::string>& argv);

}  // namespace platform
