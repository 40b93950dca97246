// The one place that knows Boost.Beast on the serving side. Each connection has a thread and an
// io_context of its own, so a long request (a PDF that takes a minute) or an idle keep-alive
// connection never holds up another one. Asynchronous operations run to completion one at a time
// on that thread; they are used only because they are the ones that honour a time limit.
#include "server/http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <limits>
#include <system_error>
#include <thread>

#include "platform/platform.h"
#include "server/complete.h"
#include "server/json_body.h"
#include "server/request_head.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kHeaderLimit = std::chrono::seconds(10);

// Reads a body of announced length straight from the socket into the request's own buffer, in
// large reads: a data document is tens of megabytes and arrives with every sale. Room for the whole
// announced length is made only once the first megabyte has arrived, so an announcement alone
// holds little memory. At most one byte past the cap is read, which is enough to tell that the
// body went on.
bool readAnnouncedBody(tcp::socket& socket, beast::flat_buffer& buffer, std::uint64_t announced,
                       Request& req, JsonBodyWatch& watch) {
  constexpr std::size_t kFirstRoom = 1 << 20;
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(announced, kBodyCap + 1));
  req.body.resize(std::min(want, kFirstRoom));
  std::size_t filled = std::min(want, buffer.size());  // read along with the header
  asio::buffer_copy(asio::buffer(req.body.data(), filled), buffer.data());
  buffer.consume(filled);
  beast::error_code ec;
  watch.arrived(std::string_view(req.body.data(), std::min(filled, kBodyCap)), false);
  while (filled < want && !ec) {
    // Once the first part has come, the sender means it: room for the whole body at once.
    if (filled == req.body.size()) req.body.resize(want);
    filled +=
        socket.read_some(asio::buffer(req.body.data() + filled, req.body.size() - filled), ec);
    watch.arrived(std::string_view(req.body.data(), std::min(filled, kBodyCap)),
                  req.body.size() == want);
  }
  req.body.resize(std::min(filled, kBodyCap));
  req.bodyCut = ec || announced > kBodyCap;
  return !req.bodyCut;
}

// Reads a body of unknown length (chunked) through the parser.
bool readChunkedBody(asio::io_context& io, beast::tcp_stream& stream, beast::flat_buffer& buffer,
                     http::request_parser<http::buffer_body>& parser, Request& req,
                     JsonBodyWatch& watch) {
  std::size_t filled = 0;
  req.body.resize(1 << 16);
  while (!parser.is_done()) {
    if (filled == req.body.size()) {
      if (filled > kBodyCap) break;
      req.body.resize(std::min(filled * 2, kBodyCap + 1));
    }
    auto& body = parser.get().body();
    body.data = req.body.data() + filled;
    body.size = req.body.size() - filled;
    auto ec = complete(
        io, [&](auto handler) { http::async_read(stream, buffer, parser, std::move(handler)); });
    filled = req.body.size() - parser.get().body().size;
    watch.arrived(std::string_view(req.body.data(), std::min(filled, kBodyCap)), false);
    if (ec && ec != http::error::need_buffer) {
      req.bodyCut = true;
      break;
    }
  }
  if (filled > kBodyCap) req.bodyCut = true;
  req.body.resize(std::min(filled, kBodyCap));
  return !req.bodyCut;
}

// Reads the body into the request, at most kBodyCap bytes. A body that goes on past the cap, or
// that breaks off, is marked cut: no handler can read it as a whole value then, and the
// connection is closed after the reply.
bool readBody(asio::io_context& io, beast::tcp_stream& stream, beast::flat_buffer& buffer,
              http::request_parser<http::buffer_body>& parser, Request& req, JsonBodyWatch& watch) {
  if (parser.is_done()) return true;
  if (parser.chunked()) return readChunkedBody(io, stream, buffer, parser, req, watch);
  auto announced = parser.content_length();
  if (!announced) return true;
  return readAnnouncedBody(stream.socket(), buffer, *announced, req, watch);
}

http::response<http::string_body> toResponse(Reply&& reply, const Request& req, bool keepAlive) {
  http::response<http::string_body> res;
  res.result(static_cast<unsigned>(reply.status));
  res.version(11);
  for (auto& [name, value] : reply.headers) res.insert(name, value);
  res.body() = std::move(reply.body);
  if (reply.status != 204 && reply.status != 304) res.prepare_payload();
  // A reply to HEAD keeps its length header but carries no body.
  if (req.method == "HEAD") res.body().clear();
  res.keep_alive(keepAlive);
  return res;
}

// A connection's socket and the io_context it belongs to. A socket, even one moved from, is
// unregistered from its io_context when destroyed (on Windows this takes the context's lock), so
// the socket must go first: members are destroyed in reverse order.
struct Connection {
  std::unique_ptr<asio::io_context> io = std::make_unique<asio::io_context>(1);
  tcp::socket socket{*io};
};

void serveConnection(std::unique_ptr<Connection> connection, const RootHandler& handler,
                     const JsonBodyFilter& checkJsonBody) {
  auto& io = connection->io;
  beast::tcp_stream stream(std::move(connection->socket));
  beast::flat_buffer buffer;
  for (;;) {
    // An idle keep-alive connection may wait for ever; the header limit starts with the first byte.
    if (buffer.size() == 0) {
      auto ec = complete(
          *io, [&](auto h) { stream.socket().async_wait(tcp::socket::wait_read, std::move(h)); });
      if (ec) return;
    }
    RequestParser parser;
    limitParser(parser);
    stream.expires_after(kHeaderLimit);
    auto ec = complete(
        *io, [&](auto h) { http::async_read_header(stream, buffer, parser, std::move(h)); });
    stream.expires_never();
    if (ec) return;

    Request req = toRequest(parser);
    JsonBodyWatch watch(checkJsonBody && checkJsonBody(req));
    bool bodyWhole = readBody(*io, stream, buffer, parser, req, watch);
    watch.ended(req);
    Reply reply = handler(req);
    bool keepAlive = bodyWhole && !reply.close && parser.get().keep_alive();
    auto res = toResponse(std::move(reply), req, keepAlive);
    ec = complete(*io, [&](auto h) { http::async_write(stream, res, std::move(h)); });
    if (ec || !keepAlive) break;
  }
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
}

}  // namespace

struct Listener::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
};

Listener::Listener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Listener::~Listener() = default;

std::unique_ptr<Listener> Listener::open(int port) {
  auto impl = std::make_unique<Impl>();
  // Opened and bound by hand: the convenience constructor would set SO_REUSEADDR everywhere, which
  // on some systems lets a second socket share a port that is in use.
  tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
  beast::error_code ec;
  impl->acceptor.open(endpoint.protocol(), ec);
  if (ec) return nullptr;
  platform::prepareListener(static_cast<std::intptr_t>(impl->acceptor.native_handle()));
  impl->acceptor.bind(endpoint, ec);
  if (ec) return nullptr;
  impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return nullptr;
  return std::unique_ptr<Listener>(new Listener(std::move(impl)));
}

int Listener::port() const { return impl_->acceptor.local_endpoint().port(); }

void Listener::serve(const RootHandler& handler, const JsonBodyFilter& checkJsonBody) {
  for (;;) {
    auto connection = std::make_unique<Connection>();
    beast::error_code ec;
    impl_->acceptor.accept(connection->socket, ec);
    if (ec) {
      // A connection that went away before it was taken, or a passing lack of descriptors, is no
      // reason to stop serving.
      if (ec == asio::error::connection_aborted || ec == asio::error::no_descriptors ||
          ec == asio::error::no_buffer_space || ec == asio::error::interrupted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      return;
    }
    try {
      std::thread(serveConnection, std::move(connection), std::cref(handler),
                  std::cref(checkJsonBody))
          .detach();
    } catch (const std::system_error&) {
      // No thread to be had just now: this one connection is dropped, the server goes on.
    }
  }
}
