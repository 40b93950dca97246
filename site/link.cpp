/*
 * Compares the first eight characters exactly; a shorter text gives false.
 */
#include "site/link.h"

bool isHttpsLink(std::string_view url) { return url.starts_with("https://"); }
