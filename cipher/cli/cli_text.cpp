/*
 * Converts text between GBK and UTF-8 as it arrives in chunks, through textbridge converters that
 * report how many bytes of pending they used; each take erases those bytes and leaves the rest for
 * the next chunk. takeDecipheredText first settles the encoding, holding bytes in held until then.
 * After that it passes UTF-8 through and sends GBK through pending. choiceProvedWrong rechecks a
 * choice made at the limit against the whole text.
 */
#include "cipher/cli/cli_text.h"

#include "platform/textbridge.h"

std::string takeUtf8AsGbk(std::string& pending, bool atEnd) {
  size_t used = 0;
  std::string gbk = losslessUtf8FrontToGbk(pending, atEnd, used);
  pending.erase(0, used);
  return gbk;
}

std::string takeGbkAsUtf8(std::string& pending, bool atEnd) {
  size_t used = 0;
  std::string text = gbkFrontToLosslessUtf8(pending, atEnd, used);
  pending.erase(0, used);
  return text;
}

namespace {

bool isUtf8(TextEncoding encoding) { return encoding != TextEncoding::gbk; }

std::string writtenAs(DecipheredText& text, std::string_view plain, bool atEnd) {
  if (isUtf8(*text.encoding)) return std::string(plain);
  text.pending += plain;
  return takeGbkAsUtf8(text.pending, atEnd);
}

}  // namespace

std::string takeDecipheredText(DecipheredText& text, std::string_view plain, bool atEnd) {
  if (text.encoding) {
    // After a choice at the limit, scanning goes on, so that choiceProvedWrong can judge the whole
    // text.
    if (text.chosenAtLimit) feedEncodingScan(text.scan, plain);
    return writtenAs(text, plain, atEnd);
  }
  feedEncodingScan(text.scan, plain);
  text.held += plain;
  text.encoding = encodingOfScan(text.scan, atEnd);
  if (!text.encoding) {
    if (text.held.size() < textHoldLimit) return {};
    // Example: 1 MiB of well-formed UTF-8 holding an é becomes utf8, while 1 MiB of ASCII only
    // becomes gbk.
    text.encoding = text.scan.beyondAscii ? TextEncoding::utf8 : TextEncoding::gbk;
    text.chosenAtLimit = true;
  }
  std::string held = std::move(text.held);
  text.held.clear();
  return writtenAs(text, held, atEnd);
}

bool choiceProvedWrong(const DecipheredText& text) {
  return text.chosenAtLimit && isUtf8(*text.encoding) != isUtf8(*encodingOfScan(text.scan, true));
}
