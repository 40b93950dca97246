#pragma once
// What an API handler sees: the request, and an answer or an error message in return.
// Handlers know nothing of headers, status codes or encodings; the envelope does that.
#include <functional>
#include <optional>
#include <string>

#include "platform/result.h"
#include "server/http.h"
#include "text/json.h"

// The recurring user messages of the API.
inline constexpr const char* kBadBody = "המידע שנשלח לא תקין";
inline constexpr const char* kSaveFailed = "השמירה לא הצליחה";
inline constexpr const char* kNotFound = "לא נמצא";

// What a handler answers when it succeeds: nothing, or a reply value.
class Answer {
 public:
  enum class Kind { Nothing, Value, ReplyValue };

  static Answer nothing() { return Answer(Kind::Nothing, ""); }
  // A reply value given as JSON text; the envelope writes it in the compact, escaped reply form.
  static Answer json(std::string jsonText) { return Answer(Kind::Value, std::move(jsonText)); }
  static Answer value(const Json& v) { return json(dumpJson(v)); }
  // A reply value already in the compact, escaped reply form (rawjson::appendCompactValue), sent
  // as it stands: a stored document of tens of megabytes then passes through in one pass.
  static Answer replyJson(std::string replyText) {
    return Answer(Kind::ReplyValue, std::move(replyText));
  }

  Kind kind() const { return kind_; }
  // The JSON text of a value.
  const std::string& text() const { return text_; }
  std::string takeText() { return std::move(text_); }

 private:
  Answer(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

// A handler's answer, or the error that the page shows. The error is the user's message unless
// the handler's declaration says it is the system's own text.
using ApiResult = Result<Answer>;

using ApiHandler = std::function<ApiResult(const Request&)>;

// Handed down from start-up to the handlers that show the user something outside the program (a
// saved file, its folder, a window), so that no feature knows how that is done. None waits for
// what it starts, and none reports a failure.
using OpenPath = std::function<void(const std::string& path)>;

// The one way a handler reads its body: the first JSON value of it, decoded by `decode`, which
// reads the record's members through Fields and returns false on a member of the wrong type.
// Fails with the user's message on any failure (empty body, not JSON, wrong type, cut body).
inline Result<void> readBody(const Request& request,
                             const std::function<bool(const Fields&)>& decode) {
  // A value that ends within the cap is read even when the body went on past it.
  const CheckedBody& checked = request.bodyJson;
  auto text = JsonText::first(request.body, checked.checked ? checked.value : std::nullopt);
  if (!text) return Error{kBadBody};
  Fields fields(text->value());
  if (!fields.isRecord() || !decode(fields)) return Error{kBadBody};
  return {};
}
