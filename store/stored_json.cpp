#include "store/stored_json.h"

#include "platform/platform.h"
#include "text/rawjson.h"

namespace {

bool onlySpace(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The program never writes a byte order mark, but a file saved by hand in a Windows editor may
// begin with one. The document is the seller's, so the mark is passed over rather than the file
// taken as broken and then replaced by an empty register. Bodies of requests get no such leave.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool appendStoredJson(const std::string& path, std::string& out) {
  auto read = platform::readFile(path);
  if (!read) return false;
  std::string_view text = *read;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  auto value = rawjson::firstValue(text);
  if (!value || !onlySpace(text.substr(value->end))) return false;
  out.append(text.substr(value->begin, value->end - value->begin));
  return true;
}

std::optional<std::string> readStoredJson(const std::string& path) {
  std::string text;
  if (!appendStoredJson(path, text)) return std::nullopt;
  return text;
}

bool appendStoredReply(const std::string& path, std::string& out, const SendsAsIs& asIs) {
  const std::size_t before = out.size();
  // Read straight into the reply, and compacted there.
  platform::FileStamp stamp;
  if (!platform::appendFile(path, out, &stamp)) return false;
  if (asIs && asIs(stamp, std::string_view(out).substr(before))) return true;
  if (std::string_view(out).substr(before).starts_with(kByteOrderMark))
    out.erase(before, kByteOrderMark.size());
  return rawjson::compactWholeInPlace(out, before);
}
