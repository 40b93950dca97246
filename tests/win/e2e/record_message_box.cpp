// Linked into a test build of the program in place of the look-up of MessageBoxW: the box is not
// shown, what it was called with is written to the file that PLIM_MESSAGE_LOG names.
#include <cstdio>

#include "platform/platform.h"
#include "platform/win32_message.h"
#include "platform/win32_text.h"

namespace platform {
namespace {

int WINAPI recordMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
  char head[64];
  std::snprintf(head, sizeof head, "owner=%s\nstyle=0x%08X\n", owner ? "set" : "none", style);
  writeFileSynced(env("PLIM_MESSAGE_LOG"), std::string(head) + "caption=" + narrow(caption) +
                                               "\ntext=" + narrow(text) + "\n");
  return IDOK;
}

}  // namespace

MessageBoxWFunction loadMessageBoxW() { return recordMessageBox; }

}  // namespace platform
