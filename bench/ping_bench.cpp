// The server's own latency for "/api/ping" on one kept-alive connection, seen from a client that
// adds almost nothing (blocking socket, hand-written request). Start the register first, e.g. in a
// network namespace of its own:
//   unshare -n sh -c 'ip link set lo up && (HOME=$(mktemp -d) PATH= build/release/plim &) &&
//                     sleep 0.3 && build/release/bench/ping_bench'
// Boost 1.74 uses std::exchange without including <utility> itself.
#include <utility>

#include <algorithm>
#include <boost/asio.hpp>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr int kCalls = 10000;
constexpr double kTargetMicros = 100;

// Reads one reply: the header, then as many body bytes as Content-Length says.
std::string readReply(tcp::socket& socket, std::string& pending) {
  for (;;) {
    auto end = pending.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::size_t length = 0;
      auto field = pending.find("Content-Length: ");
      if (field != std::string::npos && field < end)
        length = std::stoul(pending.substr(field + 16));
      if (pending.size() >= end + 4 + length) {
        std::string reply = pending.substr(0, end + 4 + length);
        pending.erase(0, end + 4 + length);
        return reply;
      }
    }
    char buf[65536];
    std::size_t n = socket.read_some(asio::buffer(buf));
    pending.append(buf, n);
  }
}

}  // namespace

int main() {
  asio::io_context io;
  tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), 47938});
  socket.set_option(tcp::no_delay(true));
  std::string pending;

  asio::write(socket, asio::buffer(std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1:47938\r\n\r\n")));
  std::string page = readReply(socket, pending);
  std::smatch m;
  if (!std::regex_search(page, m, std::regex("var TOKEN = \"([0-9a-f]+)\""))) {
    std::fprintf(stderr, "no token in the page\n");
    return 1;
  }
  std::string ping =
      "GET /api/ping HTTP/1.1\r\nHost: 127.0.0.1:47938\r\nX-Token: " + m[1].str() + "\r\n\r\n";

  std::vector<double> micros;
  micros.reserve(kCalls);
  for (int i = 0; i < kCalls; ++i) {
    auto start = std::chrono::steady_clock::now();
    asio::write(socket, asio::buffer(ping));
    readReply(socket, pending);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(micros.begin(), micros.end());
  double median = micros[micros.size() / 2];
  std::printf(
      "/api/ping keep-alive, %d calls: median %.1f us, p90 %.1f us, p99 %.1f us (target < %.0f us: "
      "%s)\n",
      kCalls, median, micros[micros.size() * 9 / 10], micros[micros.size() * 99 / 100],
      kTargetMicros, median < kTargetMicros ? "within target" : "OVER TARGET");
  return 0;
}
