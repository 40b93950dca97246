#pragma once
// The one kind of address handed to the browser.
#include <string_view>

// True for an https address, the only scheme opened: any other could start a program on this
// computer. The scheme is compared as written, lower case.
bool isHttpsLink(std::string_view url);
