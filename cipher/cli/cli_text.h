#pragma once
// Text conversion for quorlin-cipher --utf8: the encrypted files hold GBK text, terminals and files on
// this system UTF-8 (platform/textbridge.h says what survives). The text arrives chunk by chunk; each
// take converts all of pending but a last character that the next chunk may still complete (at most
// three bytes wait), so time is linear and memory flat on any text, and the chunks together convert
// exactly as the whole text would.
#include <optional>
#include <string>
#include <string_view>

#include "base/utf.h"

// Convert the front of pending, remove it from pending and return it; at the end of the input, all.
std::string takeUtf8AsGbk(std::string& pending, bool atEnd);
std::string takeGbkAsUtf8(std::string& pending, bool atEnd);

// decrypt --utf8: the deciphered text, which the window would read as UTF-8 by the rule of
// encodingOf (base/utf.h), passed through unchanged, and a GBK text converted. The rule needs the whole
// text: a file is judged by a first pass that sets encoding ahead. Without it, the text is held back
// until its encoding shows or the first textHoldLimit bytes are in: the mark or a byte that is not
// UTF-8 decides at once, a shorter text whole, and at the limit well-formed UTF-8 so far is taken as
// UTF-8 when it has a character beyond ASCII and as GBK when it is ASCII only.
inline constexpr size_t textHoldLimit = 1 << 20;

struct DecipheredText {
  std::optional<TextEncoding> encoding;
  EncodingScan scan;    // the bytes seen until the encoding is known, and after a choice at the limit
  std::string held;     // bytes held back while it is not
  std::string pending;  // GBK whose last character may be cut
  bool chosenAtLimit = false;
};

// The bytes to write for the next deciphered ones, plain; at the end of the text, all that is left.
std::string takeDecipheredText(DecipheredText& text, std::string_view plain, bool atEnd);
// At the end of a text whose encoding was chosen at the limit: whether the whole text would have been
// taken otherwise (UTF-8 passed through that has a byte that is not UTF-8 further on, or ASCII then
// UTF-8 converted as GBK).
bool choiceProvedWrong(const DecipheredText& text);
