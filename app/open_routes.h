#pragma once
// The routes that open things outside the program, and the one that ends it.
#include <functional>

#include "server/api.h"

ApiResult apiFolder(const Request& request);  // opens the output folder
ApiResult apiLink(const Request& request);    // opens an https link in the default browser
void goSite();                                // opens the maker's site
// Opens the archive folder inside the output folder.
ApiResult apiArchiveFolder(const Request& request);
// "/api/quit": replies at once and ends the process 300 ms later through `quit`.
ApiHandler apiQuit(std::function<void()> quit);
