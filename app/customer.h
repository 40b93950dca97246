#pragma once
// The screen that faces the customer: a second window that follows the working one.
#include "server/api.h"

// "/api/customer": opens the customer screen with `openWindow`, which takes its address.
ApiHandler apiCustomer(OpenPath openWindow);
// The page route "/customer": the customer screen's page.
Reply serveCustomer(const Request& request);
