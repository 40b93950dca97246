#pragma once
// The route table behind the Host guard, and the API envelope around each API handler.
#include <functional>
#include <string>

#include "server/api.h"
#include "server/http_server.h"

// The root request handler. `quit` ends the process ("/api/quit").
RootHandler handler(std::function<void()> quit);
// The routes that store a whole document as it came (store/body_value.h): their bodies are checked
// while they arrive.
bool checkJsonBody(const Request& head);

// The pieces of the frame, for the routes' own tests.
Reply apiRoute(const ApiHandler& api, const Request& request);
// True when the browser says that a page of another site sent the request. "/gosite" needs no
// token, so without this any page could point an image at it and have the browser opened. A
// request that says nothing (a typed address, a program) counts as the program's own.
bool fromAnotherSite(const Request& request);
// The path in its clean form: no doubled slashes, no "." or ".." segments.
std::string cleanPath(std::string_view path);
// The JSON reply body: the value compact and escaped, then one line feed.
std::string replyBody(std::string_view jsonText);
// The address the Host guard accepts and every window address is built from: "127.0.0.1:PORT".
const std::string& addr();
void setAddr(int port);
