#pragma once
// Reports saved as PDF files through a headless browser.
#include <string>

#include "server/api.h"

inline constexpr const char* kPdfFailed =
    "שמירת ה-PDF לא הצליחה. אפשר להשתמש ב\"הדפסה\" ולבחור שם \"Microsoft Print to PDF\".";

ApiResult apiPdf(const Request& request);

// Where a PDF was saved, or the user's message when it was not.
struct Saved {
  std::string path;
  std::string error;  // empty on success
};

// Prints the page at `address` to a temporary file beside `finalPath` and gives it that name, or
// the next free one when another file took the name meanwhile. The caller serialises the runs.
Saved printPDF(const std::string& address, const std::string& finalPath);
