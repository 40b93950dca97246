#pragma once
// Inside server/ only: the HTTP library's asynchronous operations, run one at a time.
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/error.hpp>

// Runs one asynchronous operation on a thread's own io_context and waits for it. Asynchronous
// operations are used only because they are the ones that honour a time limit.
template <class Start>
boost::beast::error_code complete(boost::asio::io_context& io, Start start) {
  boost::beast::error_code result;
  start([&result](boost::beast::error_code ec, auto&&...) { result = ec; });
  io.restart();
  io.run();
  return result;
}
