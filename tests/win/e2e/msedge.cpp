// Stands in for Edge under wine: appends one JSON line with its arguments to the file that
// PLIM_STUB_LOG names; asked to print, it writes a PDF of STUB_PDF_BYTES bytes (1000 unless set).
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
  // The length -1 makes both calls count the terminating null, so n is one more than the bytes
  // wanted. A failed conversion gives n = 0 and an empty string.
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::wstring variable(const wchar_t* name) {
  wchar_t buf[4096];
  DWORD n = ::GetEnvironmentVariableW(name, buf, 4096);
  // For a value that does not fit, the call returns the size needed, which is above 4095; such a
  // value reads as empty, like an unset one.
  return n > 0 && n < 4096 ? std::wstring(buf, n) : L"";
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::string line = "{\"program\":\"msedge\",\"args\":[";
  std::wstring pdf;
  for (int i = 1; i < count; ++i) {
    std::wstring arg = args[i];
    // The prefix is 15 characters long. If the switch is repeated, the last path counts.
    if (arg.rfind(L"--print-to-pdf=", 0) == 0) pdf = arg.substr(15);
    if (i > 1) line += ',';
    line += jsonString(utf8(arg));
  }
  line += "]}\n";
  // With FILE_APPEND_DATA alone, each write lands at the current end of the file, so stubs that
  // run at the same time do not overwrite each other's lines.
  HANDLE log = ::CreateFileW(variable(L"PLIM_STUB_LOG").c_str(), FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  ::WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::CloseHandle(log);
  if (!pdf.empty()) {
    std::wstring bytes = variable(L"STUB_PDF_BYTES");
    std::size_t size = bytes.empty() ? 1000 : std::stoul(bytes);
    std::string content = "%PDF-1.4\n";
    // Spaces fill the content up to the exact size; a size below 9 cuts into the header line.
    content.resize(size, ' ');
    content.resize(size);
    HANDLE out = ::CreateFileW(pdf.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ::WriteFile(out, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    ::CloseHandle(out);
  }
  return 0;
}
