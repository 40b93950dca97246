#pragma once
// The frame around every route: the Host guard in front of the route table, and the API envelope
// around each API handler. Which routes there are is the program's business (app/routes.h).
#include <functional>
#include <map>
#include <string>

#include "server/api.h"
#include "server/http_server.h"

struct Route {
  // A page route: no token asked, whatever the handler replies.
  static Route page(std::function<Reply(const Request&)> serve);
  // An API route: the token checked, the handler's result written as JSON. `failure` is what the
  // route answers when its handler throws.
  static Route api(ApiHandler handler, const char* failure = kSaveFailed);
  // An API route that stores a whole document as it came (store/body_value.h): its body is checked
  // while it arrives.
  static Route document(ApiHandler handler);

  std::function<Reply(const Request&)> serve;
  bool isApi = false;       // inside the API envelope
  bool checksBody = false;  // the body's JSON is checked while it arrives
};
using RouteTable = std::map<std::string, Route, std::less<>>;

// The root request handler over the table: requests for another host are refused, `seen` hears of
// every other one, unclean paths are redirected to their clean form, and a path the table does not
// name is served by its "/" route.
RootHandler guardRoutes(RouteTable routes, std::function<void()> seen);

// The pieces of the frame, for their own tests.
// `failure` is the user's message when the handler throws.
Reply apiRoute(const ApiHandler& api, const Request& request,
               std::string_view failure = kSaveFailed);
// True when the browser says that a page of another site sent the request. "/gosite" needs no
// token, so without this any page could point an image at it and have the browser opened. A
// request that says nothing (a typed address, a program) counts as the program's own.
bool fromAnotherSite(const Request& request);
// The path in its clean form: no doubled slashes, no "." or ".." segments.
std::string cleanPath(std::string_view path);
// The JSON reply body: the value compact and escaped, then one line feed.
std::string replyBody(std::string_view jsonText);
// A reply with a status alone.
Reply emptyReply(int status);
// The address the Host guard accepts and every window address is built from: "127.0.0.1:PORT".
const std::string& addr();
void setAddr(int port);
