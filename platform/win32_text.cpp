/*
 * Converts text between UTF-8 and UTF-16 for Win32 calls, words system errors and builds command
 * lines. errorText trims its message before narrow converts it, while commandLine widens each
 * argument and quotes the ones after the program name with quoteArgument. The functions share no
 * state.
 */
#include <windows.h>

#include "platform/win32_text.h"

namespace platform {

std::wstring widen(std::string_view utf8) {
  // The conversion call fails on a length of 0, so empty text never reaches it.
  if (utf8.empty()) return {};
  int size = static_cast<int>(utf8.size());
  // Without a buffer the call only measures. As the input length is explicit, no terminator is
  // counted and count is the exact length of the result.
  int count = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(count), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), count);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  int size = static_cast<int>(utf16.size());
  int count = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(count), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), count, nullptr, nullptr);
  return out;
}

std::string errorText(unsigned long code, void* module) {
  wchar_t* buffer = nullptr;
  // Inserts such as %1 stay in the text, since no values are passed for them.
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                FORMAT_MESSAGE_IGNORE_INSERTS | (module ? FORMAT_MESSAGE_FROM_HMODULE : 0);
  DWORD length =
      ::FormatMessageW(flags, module, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length ? std::wstring(buffer, length) : L"error " + std::to_wstring(code);
  // The system allocated the buffer, so it is freed here, after its text was copied.
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return narrow(text);
}

std::wstring quoteArgument(std::wstring_view argument) {
  // An empty argument needs its quotes, or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote itself escaped; elsewhere they are
    // plain characters.
    if (c == L'"') backslashes = backslashes * 2 + 1;
    // One backslash before a quote becomes 1 * 2 + 1 = 3, and three before a letter stay three.
    out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // The closing quote follows: backslashes before it are doubled too.
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

std::wstring commandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    std::wstring arg = widen(argv[i]);
    if (i == 0) {
      // The program name is read up to the next quote with no escapes, and a path holds no quote.
      bool blank = arg.empty() || arg.find_first_of(L" \t") != std::wstring::npos;
      line += blank ? L"\"" + arg + L"\"" : arg;
    } else {
      line += L' ';
      line += quoteArgument(arg);
    }
  }
  return line;
}

}  // namespace platform
