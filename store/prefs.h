#pragma once
// The preferences: terms accepted, announcements closed.
#include "server/api.h"

ApiResult apiAccept(const Request& request);
ApiResult apiAdSeen(const Request& request);
