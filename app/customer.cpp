#include "app/customer.h"

#include "platform/thread.h"
#include "server/envelope.h"
#include "server/identity.h"
#include "server/page.h"

ApiHandler apiCustomer(OpenPath openWindow) {
  return [openWindow = std::move(openWindow)](const Request&) -> ApiResult {
    // As with a print window, the reply does not wait for the window.
    platform::startThread(
        [openWindow, address = "http://" + addr() + "/customer"] { openWindow(address); });
    return Answer::nothing();
  };
}

Reply serveCustomer(const Request&) {
  // The screen carries no token: it reads nothing from the program, only what the working window
  // tells it over the browser's channel.
  return sendPage(fillPage(app().CustomerHTML, std::nullopt, std::nullopt));
}
