#pragma once
// A small HTTP client for talking to another instance of the program on this computer.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct LocalReply {
  int status = 0;
  std::string body;  // at most the requested number of bytes
};

// One request to "http://" + address + path, with the address as its Host header. The time limit
// covers connecting, sending, the reply's header and reading the body; a body read that fails or
// runs out of time simply ends the text. nullopt when no HTTP reply came.
std::optional<LocalReply> localRequest(
    const std::string& address, const std::string& method, const std::string& path,
    const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body,
    std::size_t maxBody, std::chrono::milliseconds limit);
