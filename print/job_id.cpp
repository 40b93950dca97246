/*
 * Passes a failed draw on as nullopt, with no weaker fallback.
 */
#include "print/job_id.h"

#include "platform/hex.h"

std::optional<std::string> newID() { return platform::randomHex(10); }
