// The reference server of store_bench.mjs: the least a server can do to answer the two data routes,
// so that the benchmark can put the register's own routes beside it. A GET reads the file in one
// read and sends it; a POST receives a body of announced length and writes it with the register's
// own sync, rename and folder sync. No JSON, no header looked at but Content-Length, one request
// per connection. The POST reply carries the time the disk took (X-Disk-Micros).
//   store_reference PORT FILE_TO_SEND FILE_TO_WRITE
// Boost 1.74 uses std::exchange without including <utility> itself.
#include <utility>

#include <algorithm>
#include <array>
#include <boost/asio.hpp>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

std::string replyHead(std::size_t length, const std::string& extra = "") {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
         std::to_string(length) + "\r\n" + extra + "Connection: close\r\n\r\n";
}

std::size_t contentLength(std::string head) {
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto field = head.find("\r\ncontent-length:");
  return field == std::string::npos ? 0 : std::stoul(head.substr(field + 17));
}

void serve(tcp::socket& socket, const std::string& sendPath, const std::string& writePath) {
  std::string pending;
  std::size_t headEnd;
  char chunk[1 << 16];
  while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos)
    pending.append(chunk, socket.read_some(asio::buffer(chunk)));
  headEnd += 4;

  if (pending.compare(0, 5, "POST ") == 0) {
    std::string body(contentLength(pending.substr(0, headEnd)), '\0');
    std::size_t early = std::min(body.size(), pending.size() - headEnd);
    pending.copy(body.data(), early, headEnd);
    asio::read(socket, asio::buffer(body.data() + early, body.size() - early));

    const auto begun = std::chrono::steady_clock::now();
    const std::string temporary = writePath + ".tmp";
    if (!platform::writeFileSynced(temporary, body) ||
        !platform::renameReplace(temporary, writePath))
      return;
    platform::syncFolder(platform::parentPath(writePath));
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - begun)
                            .count();
    const std::string ok = "{\"ok\":true}\n";
    asio::write(
        socket,
        asio::buffer(replyHead(ok.size(), "X-Disk-Micros: " + std::to_string(micros) + "\r\n") +
                     ok));
  } else {
    auto bytes = platform::readFile(sendPath);
    if (!bytes) return;
    const std::string head = replyHead(bytes->size());
    asio::write(socket, std::array{asio::const_buffer(asio::buffer(head)),
                                   asio::const_buffer(asio::buffer(*bytes))});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: store_reference PORT FILE_TO_SEND FILE_TO_WRITE\n");
    return 2;
  }
  asio::io_context io;
  tcp::acceptor acceptor(
      io, {asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(argv[1]))});
  std::printf("listening\n");
  std::fflush(stdout);
  for (;;) {
    tcp::socket socket = acceptor.accept();
    boost::system::error_code ignored;
    try {
      serve(socket, argv[2], argv[3]);
    } catch (const boost::system::system_error&) {
      // The client went away; the next one is served all the same.
    }
    socket.shutdown(tcp::socket::shutdown_both, ignored);
  }
}
