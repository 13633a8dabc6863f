#include "cipher/sealed/sealed_armor.h"

#include "cipher/sealed/sealed_crypto.h"

namespace sealed {

namespace {

constexpr size_t lineLength = 64;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void ArmorWriter::start(std::string& out) {
  out += armorBegin;
  out += '\n';
}

void ArmorWriter::write(std::string_view bytes, std::string& out) {
  if (!carry_.empty()) {
    const size_t take = std::min(3 - carry_.size(), bytes.size());
    carry_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (carry_.size() < 3) return;
    emit(carry_, out);
    carry_.clear();
  }
  const size_t whole = bytes.size() / 3 * 3;
  out.reserve(out.size() + whole / 3 * 4 + whole / 48 + 2);
  // In pieces, so that no text of the whole input is made at once.
  for (size_t at = 0; at < whole; at += 48 * 1024) emit(bytes.substr(at, std::min<size_t>(48 * 1024, whole - at)), out);
  carry_ = bytes.substr(whole);
}

void ArmorWriter::emit(std::string_view groups, std::string& out) {
  const std::string text = encodeBase64(groups);
  for (size_t at = 0; at < text.size();) {
    const size_t take = std::min(lineLength - column_, text.size() - at);
    out.append(text, at, take);
    at += take;
    column_ += take;
    if (column_ == lineLength) {
      out += '\n';
      column_ = 0;
    }
  }
}

void ArmorWriter::finish(std::string& out) {
  const std::string text = encodeBase64(carry_, true);
  out += text;
  column_ += text.size();
  if (column_ != 0) out += '\n';
  out += armorEnd;
  out += '\n';
  carry_.clear();
  column_ = 0;
}

bool ArmorReader::write(std::string_view text, std::string& bytes) {
  for (size_t at = 0; at < text.size();) {
    if (stage_ == Stage::after) {
      for (; at < text.size(); ++at)
        if (!isSpace(text[at])) return false;
      return true;
    }
    const size_t end = text.find('\n', at);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    line_.append(text.substr(at, stop - at));
    // No line of the armour is longer than a full line and a CR.
    if (line_.size() > lineLength + 1) return false;
    if (end == std::string_view::npos) return true;
    at = end + 1;
    std::string_view whole = line_;
    if (whole.ends_with('\r')) whole.remove_suffix(1);
    if (!line(whole, bytes)) return false;
    line_.clear();
  }
  return true;
}

bool ArmorReader::finish(std::string& bytes) {
  // The end line may end the file without its line break.
  if (!line_.empty() && stage_ != Stage::after) {
    std::string_view whole = line_;
    if (whole.ends_with('\r')) whole.remove_suffix(1);
    if (!line(whole, bytes)) return false;
    line_.clear();
  }
  return stage_ == Stage::after;
}

bool ArmorReader::line(std::string_view text, std::string& bytes) {
  switch (stage_) {
    case Stage::begin: stage_ = Stage::body; return text == armorBegin;
    case Stage::body: {
      if (text == armorEnd) {
        stage_ = Stage::after;
        return true;
      }
      // Full lines of 64 characters, then one shorter; padding only at the very end; base64 canonical.
      if (text.empty() || text.size() > lineLength || text.size() % 4 != 0) return false;
      if (text.size() < lineLength) stage_ = Stage::end;
      if (text.ends_with('=')) {
        stage_ = Stage::end;
        text.remove_suffix(text.ends_with("==") ? 2 : 1);
      }
      std::string decoded;
      if (!decodeBase64(text, decoded)) return false;
      bytes += decoded;
      return true;
    }
    case Stage::end: stage_ = Stage::after; return text == armorEnd;
    case Stage::after: break;
  }
  return false;
}

}  // namespace sealed
