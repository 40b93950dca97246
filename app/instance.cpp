#include "app/instance.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/limits.h"
#include "app/openers.h"
#include "app/routes.h"
#include "app/tasks.h"
#include "app/watch.h"
#include "platform/hex.h"
#include "platform/platform.h"
#include "server/envelope.h"
#include "server/http_server.h"
#include "server/identity.h"
#include "server/local_client.h"
#include "store/folders.h"
#include "store/saved_data.h"

namespace {

constexpr std::size_t kProbeBytes = 8388608;
constexpr int kQuitRetries = 40;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isVersionChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The captured run of the first match of  prefix + "(" + class + "+)" + "\"" ; empty when none.
// A plain scan, so that an 8 MiB page costs no more than reading it.
template <class CharClass>
std::string firstCapture(std::string_view text, std::string_view prefix, CharClass inClass) {
  for (auto at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
    std::size_t start = at + prefix.size(), end = start;
    while (end < text.size() && inClass(text[end])) ++end;
    if (end > start && end < text.size() && text[end] == '"')
      return std::string(text.substr(start, end - start));
  }
  return "";
}

}  // namespace

Probe readProbe(std::string_view page) {
  Probe probe;
  if (firstCapture(page, "data-app=\"", isLetter) != app().ID) return probe;
  probe.ours = true;
  probe.version = firstCapture(page, "data-version=\"", isVersionChar);
  probe.token = firstCapture(page, "var TOKEN = \"", platform::isHexTextDigit);
  return probe;
}

Probe running(const std::string& address) {
  auto reply = localRequest(address, "GET", "/", {}, "", kProbeBytes, limits().probeLimit);
  if (!reply) return {};
  return readProbe(reply->body);
}

void askToQuit(const std::string& address, const std::string& token) {
  localRequest(address, "POST", "/api/quit", {{"X-Token", token}}, "{}", 0, limits().probeLimit);
}

void openMain() { openApp("http://" + addr() + "/", 1400, 900, true); }

namespace {

std::unique_ptr<Listener> takeAddress() {
  int port = app().Port;
  setAddr(port);
  if (auto listener = Listener::open(port)) return listener;

  Probe probe = running(addr());
  if (probe.ours && probe.version == app().Version) {
    openMain();
    return nullptr;
  }
  if (probe.ours && !probe.token.empty()) {
    askToQuit(addr(), probe.token);
    for (int i = 0; i < kQuitRetries; ++i) {
      std::this_thread::sleep_for(limits().retryWait);
      if (auto listener = Listener::open(port)) return listener;
    }
  }
  auto listener = Listener::open(0);
  if (!listener) {
    platform::messageBox(app().Title, "התוכנה לא הצליחה להיפתח. נסו להפעיל מחדש את המחשב.");
    return nullptr;
  }
  setAddr(listener->port());
  return listener;
}

}  // namespace

void run() {
  auto listener = takeAddress();
  if (!listener) return;
  platform::returnLargeBlocks();
  // While the window starts: the register's document read into the system's memory and checked,
  // so that the window's first reading of it need do neither.
  runLater([] { checkStoredAhead(dataPath()); });
  runLater(openMain, std::chrono::milliseconds(150));
  RootHandler root = handler([] { std::_Exit(0); });
  std::thread(watchWindows).detach();
  listener->serve(limits().connection, root);
  // Connections still being served on their own threads use `root` and the program's other
  // state; returning would destroy them under those threads. There is no orderly shutdown.
  std::_Exit(0);
}
