#include "server/envelope.h"

#include "server/token.h"
#include "text/rawjson.h"

namespace {

std::string listenAddress;

// Equal length and equal bytes, in a time that does not depend on where they differ.
bool sameToken(std::string_view given, std::string_view token) {
  if (given.size() != token.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < token.size(); ++i) diff |= given[i] ^ token[i];
  return diff == 0;
}

Reply jsonReply(int status, std::string_view jsonText) {
  Reply reply;
  reply.status = status;
  reply.body = replyBody(jsonText);
  return reply;
}

// The envelope's checks, which need the header alone.
std::optional<Reply> apiRefusal(const Request& request) {
  if (!sameToken(request.header("X-Token"), sessionToken())) return plainText(403, "forbidden");
  if (request.method != "GET" && request.method != "POST") return plainText(405, "method");
  return std::nullopt;
}

// A handler that cannot start a thread, or runs out of memory, fails like any other failure of
// its route: an exception past the dispatch would end the program with the seller's window open.
ApiResult answer(const ApiHandler& api, const Request& request, std::string_view failure) {
  try {
    return api(request);
  } catch (const std::exception&) {
    return Error{std::string(failure)};
  }
}

}  // namespace

const std::string& addr() { return listenAddress; }
void setAddr(int port) { listenAddress = "127.0.0.1:" + std::to_string(port); }

std::string replyBody(std::string_view jsonText) {
  std::string body;
  rawjson::appendCompact(body, jsonText);
  body += '\n';
  return body;
}

Reply emptyReply(int status) {
  Reply reply;
  reply.status = status;
  return reply;
}

Route Route::page(std::function<Reply(const Request&)> serve) { return {std::move(serve)}; }

Route Route::api(ApiHandler handler, const char* failure) {
  return {[handler = std::move(handler), failure](const Request& r) {
            return apiRoute(handler, r, failure);
          },
          true};
}

Route Route::document(ApiHandler handler) {
  Route route = api(std::move(handler));
  route.checksBody = true;
  return route;
}

Reply apiRoute(const ApiHandler& api, const Request& request, std::string_view failure) {
  if (auto refusal = apiRefusal(request)) return std::move(*refusal);

  ApiResult result = answer(api, request, failure);
  Reply reply;
  if (!result) {
    reply = jsonReply(400, dumpJson(Json{{"error", result.message()}}));
  } else {
    switch (result->kind()) {
      case Answer::Kind::Nothing:
        reply = jsonReply(200, R"({"ok":true})");
        break;
      case Answer::Kind::Value:
        reply = jsonReply(200, result->text());
        break;
      case Answer::Kind::ReplyValue:
        reply.body = result->takeText();
        reply.body += '\n';
        break;
    }
  }
  reply.set("Content-Type", "application/json; charset=utf-8");
  reply.set("Cache-Control", "no-store");
  // The rest of a body beyond the cap was never read, so the connection cannot carry another one.
  reply.close = request.bodyCut;
  return reply;
}

std::string cleanPath(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view segment = path.substr(start, slash - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = slash + 1;
  }
  std::string clean;
  for (auto segment : segments) {
    clean += '/';
    clean += segment;
  }
  if (clean.empty()) return "/";
  // A trailing slash is part of the path's meaning and stays.
  if (path.size() > 1 && path.back() == '/') clean += '/';
  return clean;
}

bool fromAnotherSite(const Request& request) {
  std::string site = request.header("Sec-Fetch-Site");
  if (!site.empty() && site != "same-origin" && site != "none") return true;
  std::string origin = request.header("Origin");
  return !origin.empty() && origin != "http://" + addr();
}

RootHandler guardRoutes(RouteTable table, std::function<void()> seen) {
  auto routes = std::make_shared<const RouteTable>(std::move(table));
  RootHandler root;
  // Decided on the header, so that a refused request never gets to send its body; only an API
  // request that passed the token check keeps one.
  root.admit = [routes, seen = std::move(seen)](const Request& req) {
    Admission admission;
    if (req.host != addr()) {
      admission.refusal = plainText(403, "forbidden");
      return admission;
    }
    seen();
    auto route = routes->find(req.path);
    if (route == routes->end() || !route->second.isApi) return admission;
    admission.refusal = apiRefusal(req);
    admission.keepsBody = !admission.refusal;
    admission.checksJsonBody = admission.keepsBody && route->second.checksBody;
    return admission;
  };
  root.serve = [routes](const Request& req) {
    std::string clean = cleanPath(req.path);
    if (clean != req.path) {
      Reply reply = emptyReply(301);
      reply.set("Location", req.query.empty() ? clean : clean + "?" + req.query);
      return reply;
    }
    auto route = routes->find(req.path);
    return route != routes->end() ? route->second.serve(req) : routes->at("/").serve(req);
  };
  return root;
}
