// The HTTP client on WinHTTP, with the limits that fetch.h gives. WinHTTP verifies https
// certificates by default and knows no scheme but http and https.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <memory>

#include "platform/fetch.h"
#include "platform/win32_text.h"

namespace platform {
namespace {

// unique_ptr skips null handles, and fetch's locals are destroyed in reverse order, so the request
// closes before its connection and the connection before its session.
struct InternetDeleter {
  void operator()(void* handle) const { ::WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;

using Clock = std::chrono::steady_clock;

// Each blocking step may take only what is left of the whole exchange's time.
class Deadline {
 public:
  Deadline() : end_(Clock::now() + kFetchTimeLimit) {}
  bool passed() const { return Clock::now() >= end_; }
  void limit(HINTERNET request) const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    // WinHTTP takes a timeout of 0 as no limit at all, so a spent deadline becomes 1 ms. With 3000
    // ms gone, 5000 is set.
    int ms = static_cast<int>(left < 1 ? 1 : left);
    ::WinHttpSetTimeouts(request, ms, ms, ms, ms);
  }

 private:
  Clock::time_point end_;
};

}  // namespace

Result<std::string> fetch(const std::string& address) {
  const std::string what = "GET " + address + ": ";
  // Call this straight after the failing call, since it reads GetLastError. The text is built
  // before the returning function closes its handles, which could change that code.
  auto failed = [&](const char* call) {
    return Result<std::string>(Error{
        what + call + ": " + errorText(::GetLastError(), ::GetModuleHandleW(L"winhttp.dll"))});
  };
  Deadline deadline;

  std::wstring url = widen(address);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 beside a null pointer makes WinHttpCrackUrl point into url instead of copying.
  // So url must outlive parts, and the pieces are not null-terminated and are copied by length
  // below.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return failed("WinHttpCrackUrl");
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
    return Error{what + "only http and https are fetched"};
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring target = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                        std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.empty()) target = L"/";

  Internet session(::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return failed("WinHttpOpen");
  Internet connection(::WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) return failed("WinHttpConnect");
  // The port alone does not turn on TLS; this flag does.
  DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  Internet request(::WinHttpOpenRequest(connection.get(), L"GET", target.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  if (!request) return failed("WinHttpOpenRequest");

  DWORD redirects = kFetchMaxRedirects;
  ::WinHttpSetOption(request.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                     sizeof redirects);
  deadline.limit(request.get());
  // The length -1 lets WinHTTP measure the null-terminated header itself.
  if (!::WinHttpSendRequest(request.get(), L"Cache-Control: no-cache", static_cast<DWORD>(-1),
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    return failed("WinHttpSendRequest");
  // Set again because sending has used up part of the time.
  deadline.limit(request.get());
  if (!::WinHttpReceiveResponse(request.get(), nullptr)) return failed("WinHttpReceiveResponse");

  DWORD status = 0, size = sizeof status;
  if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return failed("WinHttpQueryHeaders");
  if (status != 200) return Error{what + "status " + std::to_string(status)};

  std::string body;
  char buf[1 << 14];
  for (;;) {
    // Needed besides the timeouts: limit never sets less than 1 ms, so steadily arriving small
    // pieces could keep the loop going past the deadline.
    if (deadline.passed()) return Error{what + "no whole reply within the time limit"};
    deadline.limit(request.get());
    // Asked for what has arrived: a read of a whole buffer would wait until it is full, so a site
    // that trickles its body would never be given up.
    DWORD ready = 0;
    if (!::WinHttpQueryDataAvailable(request.get(), &ready))
      return failed("WinHttpQueryDataAvailable");
    // Zero bytes available after a successful call marks the end of the body.
    if (ready == 0) break;
    DWORD got = 0;
    // With 20000 bytes ready, this reads at most 16384 and a later round takes the rest.
    if (!::WinHttpReadData(request.get(), buf, std::min<DWORD>(ready, sizeof buf), &got))
      return failed("WinHttpReadData");
    // body never exceeds the limit, so the subtraction cannot wrap. A body of exactly 1048576
    // bytes still passes.
    if (got > kFetchBodyLimit - body.size())
      return Error{what + "body over " + std::to_string(kFetchBodyLimit) + " bytes"};
    body.append(buf, got);
  }
  return body;
}

}  // namespace platform
