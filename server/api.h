#pragma once
// What an API handler sees: the request, and a result, nothing or an error message in return.
// Handlers know nothing of headers, status codes or encodings; the envelope does that.
#include <functional>
#include <optional>
#include <string>

#include "server/http.h"
#include "server/json.h"

// The recurring user messages of the API.
inline constexpr const char* kBadBody = "המידע שנשלח לא תקין";
inline constexpr const char* kSaveFailed = "השמירה לא הצליחה";
inline constexpr const char* kNotFound = "לא נמצא";

class ApiResult {
 public:
  enum class Kind { Nothing, Value, ReplyValue, Error };

  static ApiResult nothing() { return ApiResult(Kind::Nothing, ""); }
  // A reply value given as JSON text; the envelope writes it in the compact, escaped reply form.
  static ApiResult json(std::string jsonText) {
    return ApiResult(Kind::Value, std::move(jsonText));
  }
  static ApiResult value(const Json& v) { return json(dumpJson(v)); }
  // A reply value already in the compact, escaped reply form (rawjson::appendCompactValue), sent
  // as it stands: a stored document of tens of megabytes then passes through in one pass.
  static ApiResult replyJson(std::string replyText) {
    return ApiResult(Kind::ReplyValue, std::move(replyText));
  }
  static ApiResult error(std::string message) { return ApiResult(Kind::Error, std::move(message)); }

  Kind kind() const { return kind_; }
  // The JSON text of a value, or the message of an error.
  const std::string& text() const { return text_; }
  std::string takeText() { return std::move(text_); }

 private:
  ApiResult(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

using ApiHandler = std::function<ApiResult(const Request&)>;

// Handed down from start-up to the handlers that show the user something outside the program (a
// saved file, its folder, a window), so that no feature knows how that is done. None waits for
// what it starts, and none reports a failure.
using OpenPath = std::function<void(const std::string& path)>;

// The one way a handler reads its body: the first JSON value of it, decoded by `decode`, which
// reads the record's members through Fields and returns false on a member of the wrong type.
// Returns the user's error message on any failure (empty body, not JSON, wrong type, cut body).
inline std::optional<std::string> readBody(const Request& request,
                                           const std::function<bool(const Fields&)>& decode) {
  // A value that ends within the cap is read even when the body went on past it.
  auto text = JsonText::first(request.body);
  if (!text) return kBadBody;
  Fields fields(text->value());
  if (!fields.isRecord() || !decode(fields)) return kBadBody;
  return std::nullopt;
}
