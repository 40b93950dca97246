#pragma once
// "data.json" as this process last saved it, or checked it at start-up. Its save checked the
// document on the way in, so "/api/state" may send a file that is still that document without
// checking it again; any other file, one changed behind the program's back among them, is checked
// as it is read.
#include <string>
#include <string_view>

#include "platform/platform.h"

// After a save wrote a checked JSON value to `path`: remembers the file as it stands now. Not
// under the data lock.
void rememberSaved(const std::string& path);

// At start-up, before any window asks for it: reads the file at `path` and, when it holds one valid
// JSON value in the reply form and no save has been remembered meanwhile, remembers it as checked.
// The first "/api/state" then sends it unchecked, read from the system's memory rather than the
// disk. A file that changes afterwards has another stamp, and is checked as ever.
void checkStoredAhead(const std::string& path);

// True when the file just read from `path`, with this stamp and these bytes, is the one the last
// save wrote and its bytes are in the reply form already (rawjson::inReplyForm).
bool isSavedInReplyForm(const std::string& path, const platform::FileStamp& stamp,
                        std::string_view bytes);
