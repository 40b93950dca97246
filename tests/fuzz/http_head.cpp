// The HTTP request parser behind the Host guard: any bytes parse or fail cleanly, and every head
// whose Host is not the program's own address is refused before any route sees it.
#include <boost/asio/buffer.hpp>
#include <string>
#include <string_view>

#include "app/routes.h"
#include "server/assets.h"
#include "server/envelope.h"
#include "server/identity.h"
#include "server/request_head.h"
#include "tests/fuzz/check.h"

namespace {

const RootHandler& root() {
  static const RootHandler guarded = [] {
    App& a = appForStartup();
    a.PageHTML = assets::pageHtml;
    a.KitHTML = assets::kitHtml;
    a.CoreJS = assets::coreJs;
    setAddr(47938);
    return handler([] { std::abort(); });
  }();
  return guarded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const RootHandler& serve = root();
  RequestParser parser;
  limitParser(parser);
  boost::beast::error_code ec;
  std::size_t used = 0;
  while (!parser.is_header_done() && used < size) {
    std::size_t n = parser.put(boost::asio::buffer(data + used, size - used), ec);
    if (ec || n == 0) break;
    used += n;
  }
  if (ec || !parser.is_header_done()) return 0;
  Request req = toRequest(parser);
  FUZZ_CHECK(req.path.size() <= req.target.size());
  if (req.host == addr()) return 0;  // a route would run: nothing to say about any bytes then
  Reply reply = serve(req);
  FUZZ_CHECK(reply.status == 403);
  FUZZ_CHECK(reply.body == "forbidden\n");
  return 0;
}
