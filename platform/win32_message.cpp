/*
 * Looks the function up at run time; the library stays loaded, as the returned pointer leads into
 * it.
 */
#include "platform/win32_message.h"

namespace platform {

MessageBoxWFunction loadMessageBoxW() {
  HMODULE user32 = ::LoadLibraryW(L"user32.dll");
  if (!user32) return nullptr;
  return reinterpret_cast<MessageBoxWFunction>(
      reinterpret_cast<void*>(::GetProcAddress(user32, "MessageBoxW")));
}

}  // namespace platform
