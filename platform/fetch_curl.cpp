// The HTTP client on libcurl. The library is loaded at the first fetch, not at start: with the
// TLS and authentication libraries it brings, it would double the memory of an idle register that
// asks the site only once in half an hour.
#include <curl/curl.h>
#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <optional>

#include "platform/fetch.h"

namespace platform {
namespace {

// The few functions of libcurl that a fetch calls.
struct Curl {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

template <class Function>
bool bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

std::optional<Curl> loadCurl() {
  void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) return std::nullopt;
  Curl c{};
  bool ok = bind(library, "curl_global_init", c.global_init) &&
            bind(library, "curl_easy_init", c.easy_init) &&
            bind(library, "curl_easy_setopt", c.easy_setopt) &&
            bind(library, "curl_easy_perform", c.easy_perform) &&
            bind(library, "curl_easy_getinfo", c.easy_getinfo) &&
            bind(library, "curl_easy_cleanup", c.easy_cleanup) &&
            bind(library, "curl_easy_strerror", c.easy_strerror) &&
            bind(library, "curl_slist_append", c.slist_append) &&
            bind(library, "curl_slist_free_all", c.slist_free_all);
  // curl_global_init is not safe to race with itself or with a transfer being set up; this runs
  // once, under the guard of a function-local static.
  if (!ok || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::nullopt;
  return c;
}

// libcurl, loaded and initialised once; nullptr when it is not on this computer.
const Curl* curl() {
  static const std::optional<Curl> loaded = loadCurl();
  return loaded ? &*loaded : nullptr;
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl()->easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
  void operator()(curl_slist* list) const { curl()->slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

struct Sink {
  CURL* handle;
  std::string body;
  bool tooLarge = false;
  bool wrongStatus = false;
};

long statusOf(CURL* handle) {
  long status = 0;
  curl()->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// Returning less than given makes libcurl stop the transfer.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<Sink*>(user);
  std::size_t bytes = size * count;
  if (statusOf(sink.handle) != 200) {
    sink.wrongStatus = true;
    return 0;
  }
  if (bytes > kFetchBodyLimit - sink.body.size()) {
    sink.tooLarge = true;
    return 0;
  }
  sink.body.append(data, bytes);
  return bytes;
}

void configure(CURL* handle, const std::string& address, curl_slist* headers, Sink& sink) {
  curl()->easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl()->easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl()->easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl()->easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl()->easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl()->easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl()->easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(kFetchMaxRedirects));
  curl()->easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(kFetchTimeLimit.count()));
  // Timeouts by signal are not safe with other threads running.
  curl()->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl()->easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kFetchBodyLimit));
  curl()->easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl()->easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl()->easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
  curl()->easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
}

std::string describe(const std::string& address, CURLcode code, const char* detail) {
  std::string text = "GET " + address + ": ";
  return text + (detail[0] ? detail : curl()->easy_strerror(code));
}

}  // namespace

Result<std::string> fetch(const std::string& address) {
  const Curl* c = curl();
  if (!c) return Error{"libcurl.so.4 could not be loaded"};
  Easy handle(c->easy_init());
  HeaderList headers(c->slist_append(nullptr, "Cache-Control: no-cache"));
  if (!handle || !headers) return Error{"curl_easy_init failed"};

  Sink sink{handle.get(), {}};
  char detail[CURL_ERROR_SIZE] = "";
  configure(handle.get(), address, headers.get(), sink);
  curl()->easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, detail);
  CURLcode code = c->easy_perform(handle.get());

  long status = statusOf(handle.get());
  if (sink.wrongStatus || (code == CURLE_OK && status != 200))
    return Error{"GET " + address + ": status " + std::to_string(status)};
  if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    return Error{"GET " + address + ": body over " + std::to_string(kFetchBodyLimit) + " bytes"};
  if (code != CURLE_OK) return Error{describe(address, code, detail)};
  return std::move(sink.body);
}

}  // namespace platform
