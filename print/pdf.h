#pragma once
// Reports saved as PDF files through a headless browser.
#include <functional>
#include <string>
#include <vector>

#include "print/pdf_file.h"
#include "server/api.h"
#include "server/watchdog.h"

inline constexpr const char* kPdfFailed =
    "שמירת ה-PDF לא הצליחה. אפשר להשתמש ב\"הדפסה\" ולבחור שם \"Microsoft Print to PDF\".";

// The headless browser of the PDF runs, handed down from start-up.
struct PdfBrowser {
  std::function<std::string()> find;  // its path, looked for at each run; empty when there is none
  std::string profile;                // the profile folder of the PDF runs
  std::vector<std::string> switches;  // the switches that every browser start takes
};

// What "/api/pdf" takes from the program: the browser, how to show the saved file, and the
// watchdog that a run holds off.
struct PdfTools {
  PdfBrowser browser;
  OpenPath openFile;
  Watchdog& watchdog;
};
ApiHandler apiPdf(PdfTools tools);

// Prints the page at `address` to a temporary file beside `finalPath` and gives it that name, or
// the next free one when another file took the name meanwhile. The caller serialises the runs.
// The saved file's path; or the user's message when there is no browser or no PDF came out, and
// the system's own text when the PDF could not be given its name.
Result<std::string> printPDF(const PdfBrowser& browser, const std::string& address,
                             const std::string& finalPath);
