#pragma once
// Reading back a JSON document that the program stored itself.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// The file's JSON value as it stands in the file, when the file holds exactly one well-formed
// value (white space around it allowed); nullopt when it is missing, unreadable or anything else.
std::optional<std::string> readStoredJson(const std::string& path);

// The same value appended to `out`. False, and `out` as it was, when there is none.
bool appendStoredJson(const std::string& path, std::string& out);

// Whether a file just read, with its stamp and its bytes, may go into a reply as it stands,
// unchecked.
using SendsAsIs = std::function<bool(const platform::FileStamp&, std::string_view)>;

// The same value appended to `out` in the compact, escaped reply form, checked and written in one
// pass: for a document embedded in a reply. False, and `out` as it was, when there is none.
// `asIs`, when given, may spare a file the check.
bool appendStoredReply(const std::string& path, std::string& out, const SendsAsIs& asIs = {});
