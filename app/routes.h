#pragma once
// The route table: every feature's handlers by path, behind the frame's Host guard and API
// envelope (server/envelope.h), with what each is handed from here.
#include <functional>

#include "server/http_server.h"

// The root request handler. `quit` ends the process ("/api/quit").
RootHandler handler(std::function<void()> quit);
