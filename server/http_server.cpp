// The one place that knows Boost.Beast on the serving side. One io_context on one thread carries
// the listener and every connection, so an idle connection costs one socket and a little memory;
// the handlers run on a pool of long-lived threads, so a long request (a PDF that takes a minute)
// never holds up another one. The number of connections is capped below the limit of
// open files, and when a new one comes at the cap the connection idle the longest makes room.
#include "server/http_server.h"

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdint>
#include <limits>
#include <list>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/thread.h"
#include "server/json_body.h"
#include "server/request_head.h"
#include "text/ascii.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// After a reply that leaves part of a body unread, what still comes is read and dropped for this
// long before the close; a close with unread data would reset the connection, and the client
// could lose the reply.
constexpr auto kLinger = std::chrono::seconds(2);
// A kept body's first room. Once it is full, the body takes room for the whole of its announced
// length while the room that all bodies hold ahead of their arrived bytes stays within kRoomAhead:
// one move, and no copy of a long document. Past that, its room doubles each time it is full, so
// that bodies that stall hold little more than they sent.
constexpr std::size_t kFirstRoom = 1 << 20;
constexpr std::size_t kRoomAhead = std::size_t{128} << 20;
// Within its room a body of announced length is opened for reading a step at a time: the memory
// of a new room is fresh and costs a page fault per page the first time it is written, so tens of
// megabytes opened at once keep the socket unread for as long, while a step costs a fraction of a
// millisecond between two reads.
constexpr std::size_t kRoomStep = 1 << 20;
// Further ahead, the workers fault the room's pages in (platform::faultIn), a chunk each, so that
// the thread of all connections only copies.
constexpr std::size_t kFaultChunk = 4 << 20;
constexpr std::size_t kFaultAhead = 16 << 20;
constexpr std::size_t kScratch = 1 << 16;
// Open files left to everything but connections: stored files, pipes, the programs started.
constexpr std::size_t kReservedFiles = 64;
constexpr std::size_t kMostConnections = 4096;
// The threads that run the handlers. A PDF run holds one for up to two minutes and the PDF runs
// wait for each other, a call to the maker's site holds one for seconds: enough are left over for
// every window's saves and pings meanwhile.
constexpr std::size_t kWorkers = 16;

int fieldCount(const Request& req, std::string_view field) {
  int count = 0;
  for (const auto& [name, value] : req.headers) count += equalIgnoringCase(name, field);
  return count;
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

class Connection;

struct Server {
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer retry{io};
  ConnectionLimits limits{};
  const RootHandler* handler = nullptr;
  std::optional<platform::Workers> workers;
  std::list<Connection*> connections;
  std::size_t most = kMostConnections;
  std::size_t roomAhead = 0;  // the room of kept bodies not yet filled, over every connection

  void accept();
  // Closes the connection that has been idle the longest; false when none is idle.
  bool makeRoom();
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Server& server, tcp::socket socket)
      : server_(server), stream_(std::move(socket)), handlerDeadline_(server.io) {
    server_.connections.push_back(this);
    self_ = std::prev(server_.connections.end());
  }
  ~Connection() {
    stopFaultingIn();
    server_.roomAhead -= ahead_;
    server_.connections.erase(self_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void start() { awaitRequest(); }
  // Waiting for a request, receiving a header, or reading a body that nobody keeps: nothing is
  // lost when such a connection is closed.
  bool idle() const { return idle_; }
  Clock::time_point idleSince() const { return idleSince_; }
  void close() {
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

 private:
  void setIdle(bool idle) {
    if (idle && !idle_) idleSince_ = Clock::now();
    idle_ = idle;
  }

  // An idle keep-alive connection may wait for ever; the header limit starts with the first byte.
  void awaitRequest() {
    setIdle(true);
    if (buffer_.size() > 0) return readHeader();
    stream_.socket().async_wait(tcp::socket::wait_read,
                                [self = shared_from_this()](beast::error_code ec) {
                                  if (!ec) self->readHeader();
                                });
  }

  void readHeader() {
    parser_.emplace();
    limitParser(*parser_);
    watch_.reset();
    stopFaultingIn();
    req_ = Request();
    filled_ = wanted_ = room_ = 0;
    countAhead();
    announcedOverCap_ = false;
    bodyWhole_ = true;
    stream_.expires_after(server_.limits.header);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              self->stream_.expires_never();
                              self->onHeader(ec);
                            });
  }

  void onHeader(beast::error_code ec) {
    if (ec) {
      // A header the parser refuses is answered; a timeout or a close is not.
      bool refused = ec.category() == http::make_error_code(http::error::header_limit).category() &&
                     ec != http::error::end_of_stream && ec != http::error::partial_message;
      if (!refused) return;
      bodyWhole_ = false;
      int status = ec == http::error::header_limit ? 431 : 400;
      return write(plainText(status, status == 431 ? "header too large" : "bad request"));
    }
    req_ = toRequest(*parser_);
    if (fieldCount(req_, "Host") > 1) {
      Reply bad = plainText(400, "bad request");
      bad.close = true;
      return refuse(std::move(bad));
    }
    // A transfer coding that does not end in chunked leaves the body's end unknown: its bytes
    // would otherwise be read as the next request.
    if (fieldCount(req_, "Transfer-Encoding") > 0 && !parser_->chunked()) return badFraming();
    Admission admission = server_.handler->admit(req_);
    if (admission.refusal) return refuse(std::move(*admission.refusal));
    keepsBody_ = admission.keepsBody;
    watch_.emplace(keepsBody_ && admission.checksJsonBody, *server_.workers);
    setIdle(!keepsBody_);
    readBody();
  }

  void refuse(Reply reply) {
    bodyWhole_ = parser_->is_done();
    write(std::move(reply));
  }

  // A body whose framing cannot be read: answered, and what still comes is drained before the
  // close, since where the body ends is not known.
  void badFraming() {
    bodyWhole_ = false;
    Reply bad = plainText(400, "bad request");
    bad.close = true;
    write(std::move(bad));
  }

  // --- the body --------------------------------------------------------------------------------
  // A body of announced length is read straight from the socket into the request's own buffer, in
  // large reads: a data document is tens of megabytes and arrives with every sale. A chunked one
  // goes through the parser. At most one byte past the cap is read, which is enough to tell that
  // the body went on. A body that nobody keeps is read into a small scratch buffer and dropped.

  void readBody() {
    if (parser_->is_done()) return serve();
    if (!keepsBody_) scratch_.resize(kScratch);
    if (parser_->chunked()) return readChunks();
    wanted_ = static_cast<std::size_t>(
        std::min<std::uint64_t>(parser_->content_length().value_or(0), kBodyCap + 1));
    announcedOverCap_ = parser_->content_length().value_or(0) > kBodyCap;
    // Bytes that came along with the header.
    std::size_t early = std::min(wanted_, buffer_.size());
    if (keepsBody_) {
      resizeBody(std::min(wanted_, kFirstRoom));
      asio::buffer_copy(asio::buffer(req_.body.data(), early), buffer_.data());
    }
    buffer_.consume(early);
    filled_ = early;
    arrived();
    readAnnounced();
  }

  asio::mutable_buffer roomAt(std::size_t filled) {
    if (!keepsBody_)
      return asio::buffer(scratch_.data(), std::min(scratch_.size(), wanted_ - filled));
    if (filled == req_.body.size()) {
      if (filled == room_) {
        bool wholeFits = server_.roomAhead - ahead_ + (wanted_ - filled) <= kRoomAhead;
        takeRoom(wholeFits ? wanted_ : std::min(filled * 2, wanted_));
      }
      // Within the room taken: the buffer stays where it is.
      req_.body.resize(std::min(room_, filled + kRoomStep));
      faultInAhead();
    }
    return asio::buffer(req_.body.data() + filled, req_.body.size() - filled);
  }

  // The body's room, all of it open for reading.
  void resizeBody(std::size_t size) {
    takeRoom(size);
    req_.body.resize(size);
  }

  // The body's buffer may move: the check that follows it and the workers that fault its pages in
  // let go of it first.
  void takeRoom(std::size_t room) {
    if (room > req_.body.capacity()) {
      if (watch_) watch_->moving();
      stopFaultingIn();
      req_.body.reserve(room);
      platform::preferLargePages(req_.body.data(), req_.body.capacity());
    }
    room_ = room;
    countAhead();
  }

  // Hands the room's pages past its open part to the workers, a chunk each and up to kFaultAhead
  // ahead; a room with less than a chunk left is not worth starting for.
  void faultInAhead() {
    const std::size_t open = req_.body.size();
    if (!faultingIn_ && room_ - open < kFaultChunk) return;
    if (!faultingIn_) faultingIn_ = std::make_shared<FaultingIn>();
    faultedTo_ = std::max(faultedTo_, open);
    const std::size_t until = std::min(room_, open + kFaultAhead);
    while (faultedTo_ < until && (until - faultedTo_ >= kFaultChunk || until == room_)) {
      const std::size_t size = std::min(kFaultChunk, until - faultedTo_);
      char* at = req_.body.data() + faultedTo_;
      try {
        server_.workers->post([state = faultingIn_, at, size] {
          std::shared_lock held(state->lock);
          if (!state->roomGone) platform::faultIn(at, size);
        });
      } catch (const std::exception&) {
        return;  // no room to queue it: the reads fault these pages in themselves
      }
      faultedTo_ += size;
    }
  }

  // Returns once no worker faults pages of the room in, nor will.
  void stopFaultingIn() {
    faultedTo_ = 0;
    if (!faultingIn_) return;
    {
      std::lock_guard held(faultingIn_->lock);
      faultingIn_->roomGone = true;
    }
    faultingIn_.reset();
  }

  void countAhead() {
    std::size_t ahead = room_ - std::min(filled_, room_);
    server_.roomAhead = server_.roomAhead - ahead_ + ahead;
    ahead_ = ahead;
  }

  void readAnnounced() {
    if (filled_ == wanted_) return bodyRead(!announcedOverCap_);
    stream_.expires_after(server_.limits.bodyPause);
    stream_.async_read_some(roomAt(filled_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->stream_.expires_never();
                              self->filled_ += n;
                              self->arrived();
                              if (ec) return self->bodyBrokeOff(ec);
                              self->readAnnounced();
                            });
  }

  void readChunks() {
    if (parser_->is_done()) return bodyRead(true);
    // The parser reads only as much as the connection's buffer has room for, and that room is a
    // header's: without this, a chunk of a megabyte would come in two thousand reads, each a
    // round trip through the system (under wine through its server, at a millisecond or more).
    buffer_.reserve(kScratch);
    auto& body = parser_->get().body();
    if (keepsBody_) {
      if (filled_ == req_.body.size()) {
        if (filled_ > kBodyCap) return bodyRead(false);
        resizeBody(std::min(std::max<std::size_t>(filled_ * 2, kScratch), kBodyCap + 1));
      }
      body.data = req_.body.data() + filled_;
      body.size = req_.body.size() - filled_;
    } else {
      if (filled_ > kBodyCap) return bodyRead(false);
      body.data = scratch_.data();
      body.size = scratch_.size();
    }
    std::size_t before = body.size;
    stream_.expires_after(server_.limits.bodyPause);
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = shared_from_this(), before](beast::error_code ec, std::size_t) {
                            self->stream_.expires_never();
                            self->filled_ += before - self->parser_->get().body().size;
                            self->arrived();
                            if (ec && ec != http::error::need_buffer) return self->bodyBrokeOff(ec);
                            self->readChunks();
                          });
  }

  // Hands what has come of a kept body to the JSON check that follows it: called once a read has
  // completed, with the bytes it brought and those before them, never with room still being read
  // into.
  void arrived() {
    if (!keepsBody_) return;
    countAhead();
    if (!watch_) return;
    watch_->arrived(std::string_view(req_.body.data(), std::min(filled_, kBodyCap)));
  }

  // A sender that stopped sending and still listens gets its reply, and so does one whose chunks
  // the parser refused; a connection that timed out, was reset or was closed to make room is
  // dropped.
  void bodyBrokeOff(beast::error_code ec) {
    if (ec == asio::error::eof || ec == http::error::end_of_stream ||
        ec == http::error::partial_message)
      return bodyRead(false);
    // Any other error of the parser's own refuses the body's framing (a chunk size that overflows,
    // junk after it): the sender hears so.
    if (ec.category() == http::make_error_code(http::error::bad_chunk).category()) badFraming();
  }

  // A body that went on past the cap, or that broke off, is marked cut: no handler can read it
  // as a whole value then, and the connection is closed after the reply.
  void bodyRead(bool whole) {
    scratch_ = {};
    // An idle connection keeps no more room than the bytes already in hand.
    buffer_.shrink_to_fit();
    if (keepsBody_) resizeBody(std::min(filled_, kBodyCap));
    req_.bodyCut = !whole;
    bodyWhole_ = whole;
    serve();
  }

  // --- the reply -------------------------------------------------------------------------------

  void serve() {
    setIdle(false);
    std::uint64_t exchange = ++exchanges_;
    // Set once the deadline has answered in the handler's place: a job still queued then is not
    // run, so that a save the client was told had failed does not land later after all.
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    awaitHandler(exchange, abandoned);
    try {
      server_.workers->post([self = shared_from_this(), exchange, abandoned]() mutable {
        if (abandoned->load()) return;
        std::optional<Reply> reply;
        try {
          // Here rather than on the thread of all connections: the rest of the check can take a
          // while on a large body.
          if (self->watch_) self->watch_->ended(self->req_);
          reply = self->server_.handler->serve(self->req_);
        } catch (const std::exception&) {
          // A handler that ran out of a resource: this one request fails, the server goes on.
          reply = busy();
        }
        auto& io = self->server_.io;
        asio::post(io, [self = std::move(self), exchange, reply = std::move(*reply)]() mutable {
          self->answer(exchange, std::move(reply));
        });
      });
    } catch (const std::exception&) {
      // Not even room to queue it: this request is refused, the server goes on.
      answer(exchange, busy());
    }
  }

  static Reply busy() {
    Reply reply = plainText(503, "busy");
    reply.close = true;
    return reply;
  }

  // A handler that has not answered within the limit has been lost on its way or is stuck: the
  // client hears so rather than waiting for ever, and the connection, whose request may still be
  // in the handler's hands, is closed.
  void awaitHandler(std::uint64_t exchange, std::shared_ptr<std::atomic<bool>> abandoned) {
    handlerDeadline_.expires_after(server_.limits.handler);
    handlerDeadline_.async_wait(
        [self = shared_from_this(), exchange, abandoned](beast::error_code ec) {
          if (ec || self->answered_ == exchange) return;
          abandoned->store(true);
          self->answer(exchange, busy());
        });
  }

  // The first answer of an exchange is written, from the handler or from the deadline; a later
  // one is dropped.
  void answer(std::uint64_t exchange, Reply reply) {
    if (exchange != exchanges_ || answered_ == exchange) return;
    answered_ = exchange;
    handlerDeadline_.cancel();
    write(std::move(reply));
  }

  void write(Reply reply) {
    setIdle(false);
    bool keepAlive = bodyWhole_ && !reply.close && parser_ && parser_->get().keep_alive();
    response_ = toResponse(std::move(reply), req_, keepAlive);
    stream_.expires_after(server_.limits.reply);
    http::async_write(stream_, response_,
                      [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                        self->stream_.expires_never();
                        self->response_ = {};
                        if (ec) return;
                        if (keepAlive) return self->awaitRequest();
                        self->finish();
                      });
  }

  void finish() {
    beast::error_code ignored;
    if (bodyWhole_) {
      stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
      return;
    }
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    setIdle(true);
    scratch_.resize(kScratch);
    stream_.expires_after(kLinger);
    drop();
  }

  void drop() {
    stream_.async_read_some(asio::buffer(scratch_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (!ec) self->drop();
                            });
  }

  Server& server_;
  std::list<Connection*>::iterator self_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  Request req_;
  // Reads req_.body on the workers while the body arrives: declared after req_, so that it lets
  // go of it before req_ goes.
  std::optional<JsonBodyWatch> watch_;
  // Shared with the workers that fault the pages of the body's room in.
  struct FaultingIn {
    std::shared_mutex lock;  // held shared while a page is faulted in, and to let go of the room
    bool roomGone = false;
  };
  std::shared_ptr<FaultingIn> faultingIn_;
  http::response<http::string_body> response_;
  asio::steady_timer handlerDeadline_;
  std::uint64_t exchanges_ = 0;  // requests handed to a handler so far
  std::uint64_t answered_ = 0;   // the last of them that has been answered
  std::vector<char> scratch_;
  std::size_t wanted_ = 0;
  std::size_t filled_ = 0;
  std::size_t room_ = 0;       // the room taken for the body, of which req_.body is open
  std::size_t faultedTo_ = 0;  // where the workers' faulting in of the room ends
  std::size_t ahead_ = 0;      // this body's share of Server::roomAhead
  bool announcedOverCap_ = false;
  bool keepsBody_ = false;
  bool bodyWhole_ = true;
  bool idle_ = false;
  Clock::time_point idleSince_;
};

bool Server::makeRoom() {
  Connection* oldest = nullptr;
  for (Connection* c : connections) {
    if (c->idle() && (!oldest || c->idleSince() < oldest->idleSince())) oldest = c;
  }
  if (!oldest) return false;
  oldest->close();
  return true;
}

void Server::accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space) {
      // Out of descriptors all the same: an idle connection goes, and accepting goes on shortly.
      makeRoom();
      retry.expires_after(std::chrono::milliseconds(10));
      retry.async_wait([this](beast::error_code) { accept(); });
      return;
    }
    if (ec && ec != asio::error::connection_aborted && ec != asio::error::interrupted &&
        ec != asio::error::try_again) {
      io.stop();
      return;
    }
    if (!ec) {
      // At the cap with nothing idle, the newest connection is the one that waits outside.
      try {
        if (connections.size() < most || makeRoom())
          std::make_shared<Connection>(*this, std::move(socket))->start();
      } catch (const std::bad_alloc&) {
        // Dropped with its socket; accepting goes on.
      }
    }
    accept();
  });
}

}  // namespace

struct Listener::Impl : Server {};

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

void Listener::serve(const ConnectionLimits& limits, const RootHandler& handler) {
  std::size_t files = platform::raiseOpenFileLimit();
  impl_->most = std::clamp<std::size_t>(files > kReservedFiles ? files - kReservedFiles : 1, 1,
                                        kMostConnections);
  impl_->limits = limits;
  impl_->handler = &handler;
  impl_->workers.emplace(kWorkers);
  impl_->accept();
  for (;;) {
    try {
      impl_->io.run();
      return;
    } catch (const std::exception&) {
      // A connection that failed on a resource (memory, a descriptor) is dropped with the
      // handler that threw; serving goes on.
    }
  }
}
