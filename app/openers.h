#pragma once
// Application windows and the system's openers for links, files and folders. None of them waits
// for the program it starts, and none reports its failure.
#include <string>
#include <vector>

std::string edgePath();  // the browser for application windows and PDFs; empty when none
std::string localDir();  // the browser-profile base: the local folder joined with the program ID
// Starts an application-mode window; true when the browser was started. With `fallback`, an
// address that no application window can show opens in the default browser.
bool openApp(const std::string& address, int width, int height, bool fallback);
void openBrowser(const std::string& address);
void openFile(const std::string& path);
void selectInFolder(const std::string& path);
// The browser switches shared by every browser start: --no-sandbox when run as root.
void addRootSwitches(std::vector<std::string>& argv);
