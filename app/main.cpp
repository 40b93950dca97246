// Tavrelo: a cash register served to a browser window from this computer.
#include "app/instance.h"
#include "server/assets.h"
#include "server/identity.h"
#include "server/token.h"

int main() {
  sessionToken();  // drawn before anything else exists
  App& a = appForStartup();
  a.PageHTML = assets::pageHtml;
  a.KitHTML = assets::kitHtml;
  a.CustomerHTML = assets::customerHtml;
  a.CoreJS = assets::coreJs;
  a.EmblemPNG = assets::emblemPng;
  a.LogoPNG = assets::logoPng;
  run();
  return 0;
}
