#pragma once
// The program's identity, read-only after start.
#include <string>
#include <string_view>

struct App {
  std::string ID;       // ASCII letters: the page's data-app, the folder names
  std::string Short;    // the paths of the maker's site
  std::string Title;    // page and window titles
  std::string Version;  // digits and dots
  int Port;
  std::string Folder;  // the output folder inside Documents
  std::string Ext;     // backup files saved for the user, with its dot
  std::string_view PageHTML;
  std::string_view KitHTML;
  std::string_view CustomerHTML;
  std::string_view CoreJS;
  std::string_view EmblemPNG;
  std::string_view LogoPNG;
};

// The one record of this process. `main` completes it before any other task exists.
const App& app();
App& appForStartup();

// The maker's site: the https address of its front page, ending in "/". A build setting.
const std::string& siteURL();
