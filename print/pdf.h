#pragma once
// Reports saved as PDF files through a headless browser.
#include "server/api.h"

ApiResult apiPdf(const Request& request);
