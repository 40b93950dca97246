#include "server/local_client.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <limits>
#include "server/complete.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

std::optional<tcp::endpoint> endpointOf(const std::string& address) {
  auto colon = address.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  beast::error_code ec;
  auto ip = asio::ip::make_address(address.substr(0, colon), ec);
  if (ec) return std::nullopt;
  int port = std::atoi(address.c_str() + colon + 1);
  if (port <= 0 || port > 65535) return std::nullopt;
  return tcp::endpoint(ip, static_cast<unsigned short>(port));
}

}  // namespace

std::optional<LocalReply> localRequest(
    const std::string& address, const std::string& method, const std::string& path,
    const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body,
    std::size_t maxBody, std::chrono::milliseconds limit) {
  auto endpoint = endpointOf(address);
  if (!endpoint) return std::nullopt;
  asio::io_context io;
  beast::tcp_stream stream(io);
  stream.expires_after(limit);
  if (complete(io, [&](auto h) { stream.async_connect(*endpoint, std::move(h)); }))
    return std::nullopt;

  http::request<http::string_body> req(http::string_to_verb(method), path, 11);
  req.set(http::field::host, address);
  for (const auto& [name, value] : headers) req.set(name, value);
  req.body() = body;
  if (!body.empty() || method == "POST") req.prepare_payload();
  if (complete(io, [&](auto h) { http::async_write(stream, req, std::move(h)); }))
    return std::nullopt;

  beast::flat_buffer buffer;
  http::response_parser<http::buffer_body> parser;
  // Not boost::none: Boost 1.74 compares a length with an empty limit as greater than it.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  if (complete(io, [&](auto h) { http::async_read_header(stream, buffer, parser, std::move(h)); }))
    return std::nullopt;

  LocalReply reply;
  reply.status = static_cast<int>(parser.get().result_int());
  std::vector<char> chunk(1 << 16);
  while (!parser.is_done() && reply.body.size() < maxBody) {
    parser.get().body().data = chunk.data();
    parser.get().body().size = chunk.size();
    auto ec = complete(io, [&](auto h) { http::async_read(stream, buffer, parser, std::move(h)); });
    std::size_t got = chunk.size() - parser.get().body().size;
    reply.body.append(chunk.data(), std::min(got, maxBody - reply.body.size()));
    if (ec && ec != http::error::need_buffer) break;
  }
  return reply;
}
