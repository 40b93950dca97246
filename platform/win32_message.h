#pragma once
// MessageBoxW from user32.dll, looked up when the one message box is first shown. It sits in an
// object file of its own so that a test build can link its own look-up in its place and read what
// the box would have shown. Windows builds only.
#include <windows.h>

namespace platform {

using MessageBoxWFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
// nullptr when user32.dll or the function cannot be had.
MessageBoxWFunction loadMessageBoxW();

}  // namespace platform
