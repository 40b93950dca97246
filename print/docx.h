#pragma once
// Word documents.
#include "server/api.h"

inline constexpr const char* kDocxFailed = "שמירת קובץ ה-Word לא הצליחה";

// "/api/docx": {"name", "doc"} → the document saved in the output folder and opened for the
// user; {"path": its full path}. `openFile` shows it.
ApiHandler apiDocx(OpenPath openFile);
