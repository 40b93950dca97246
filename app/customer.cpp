#include "app/customer.h"

#include "server/envelope.h"
#include "server/identity.h"
#include "server/page.h"

ApiHandler apiCustomer(OpenPath openWindow) {
  return [openWindow = std::move(openWindow)](const Request&) -> ApiResult {
    // As with a print window, the opener hands the window to a task of its own: the reply does
    // not wait for it.
    openWindow("http://" + addr() + "/customer");
    return Answer::nothing();
  };
}

Reply serveCustomer(const Request&) {
  // The screen carries no token: it reads nothing from the program, only what the working window
  // tells it over the browser's channel.
  return sendPage(fillPage(app().CustomerHTML, std::nullopt, std::nullopt));
}
