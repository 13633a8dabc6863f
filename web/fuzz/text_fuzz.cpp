// The text helpers against each other on any bytes: splitting and joining give the text back, and
// replaceAll replaces exactly where splitText splits; a search's position holds what was sought and
// cuts off the first item; trimming and removing spaces are idempotent and agree; the cuts fit
// together; textBetween and headerValue take back what was put between markers; textToInteger reads
// any number written with ASCII or full-width digits, signs and spaces, clamped to int.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/fuzz_support.h"
#include "web/text.h"

namespace {

std::string join(const std::vector<std::string>& items, const std::string& separator) {
  std::string joined;
  for (size_t i = 0; i < items.size(); ++i) joined += (i == 0 ? "" : separator) + items[i];
  return joined;
}

void checkSearchAndSplit(const std::string& text, const std::string& sought, int start) {
  const std::vector<std::string> items = splitText(text, sought);
  if (text.empty() || sought.empty()) {
    FUZZ_CHECK(items == (text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text}));
    return;
  }
  const std::string joined = join(items, sought);
  FUZZ_CHECK(joined == text || joined + sought == text);
  for (const std::string& item : items) FUZZ_CHECK(findText(item, sought) == -1);
  FUZZ_CHECK(replaceAll(text, sought, "<>") == join(items, "<>") + (joined == text ? "" : "<>"));
  FUZZ_CHECK(replaceAll(text, sought, sought) == text);

  const int first = findText(text, sought);
  FUZZ_CHECK((first == -1) == (items.size() == 1 && items[0] == text));
  const int last = findTextReverse(text, sought);
  FUZZ_CHECK((last == -1) == (first == -1));
  if (first != -1) {
    FUZZ_CHECK(textMid(text, first, int(sought.size())) == sought);
    FUZZ_CHECK(textLeft(text, first - 1) == items[0]);
    FUZZ_CHECK(textMid(text, last, int(sought.size())) == sought);
    FUZZ_CHECK(last >= first);
    FUZZ_CHECK(findText(text, sought, first) == first);
    FUZZ_CHECK(findText(text, sought, 0, true) != -1 && findText(text, sought, 0, true) <= first);
  }
  const int from = findText(text, sought, start);
  if (from != -1) {
    FUZZ_CHECK(from >= std::max(start, 1));
    FUZZ_CHECK(textMid(text, from, int(sought.size())) == sought);
  }
}

void checkSpacesAndCuts(const std::string& text, int count) {
  const std::string trimmed = trimSpaces(text);
  const std::string removed = removeSpaces(text);
  FUZZ_CHECK(trimSpaces(trimmed) == trimmed);
  FUZZ_CHECK(removeSpaces(removed) == removed);
  FUZZ_CHECK(removeSpaces(trimmed) == removed);
  FUZZ_CHECK(findText(removed, " ") == -1 && findText(removed, "\xA1\xA1") == -1);
  FUZZ_CHECK(trimmed.size() <= text.size() && text.find(trimmed) != std::string::npos);

  const std::string lower = toLowerAscii(text);
  FUZZ_CHECK(lower.size() == text.size() && toLowerAscii(lower) == lower);

  const int size = int(text.size());
  const int k = (count % (size + 1) + size + 1) % (size + 1);
  FUZZ_CHECK(textLeft(text, k) + textMid(text, k + 1, size) == text);
  FUZZ_CHECK(textRight(text, size - k) == (k == size ? "" : textMid(text, k + 1, size - k)));
  FUZZ_CHECK(textLeft(text, size + 1) == text && textRight(text, size + 1) == text);
}

// A number written as the fuzzer says: blanks, a sign and digits each ASCII or full-width, leading
// zeros, and a character after the digits that is none.
void checkInteger(FuzzedDataProvider& in) {
  const long long value = in.ConsumeIntegralInRange<long long>(-99999999999999LL, 99999999999999LL);
  std::string text;
  for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) text += in.PickValueInArray({" ", "\t", "\xA1\xA1"});
  const bool fullWidth = in.ConsumeBool();
  if (value < 0) {
    text += fullWidth ? "\xA3\xAD" : "-";
  } else if (in.ConsumeBool()) {
    text += fullWidth ? "\xA3\xAB" : "+";
  }
  const std::string digits =
      std::string(in.ConsumeIntegralInRange(0, 3), '0') + std::to_string(value < 0 ? -value : value);
  for (const char digit : digits) {
    text += in.ConsumeBool() ? std::string("\xA3") + char(0xB0 + (digit - '0')) : std::string(1, digit);
  }
  text += in.PickValueInArray({"", "x", " 1", "\xA3\xAE", "\xD2\xBB"});
  FUZZ_CHECK(textToInteger(text) == int(std::clamp(value, (long long)INT_MIN, (long long)INT_MAX)));
}

// What was put between two markers, or after a header's name, is what comes back.
void checkMarkers(FuzzedDataProvider& in) {
  const auto noQuoteName = [](const std::string& s) { return s.find("#\xD2\xFD\xBA\xC5") == std::string::npos; };
  const std::string left = wholeCharacters(in, 6);
  const std::string right = wholeCharacters(in, 6);
  const std::string middle = wholeCharacters(in, 40);
  if (!left.empty() && !right.empty() && noQuoteName(left) && noQuoteName(right) &&
      findText(middle + right, right) == int(middle.size()) + 1) {
    FUZZ_CHECK(textBetween(left + middle + right + middle, left, right, 0, true) == middle);
  }

  const auto noSpace = [](std::string_view c) { return c != " " && c != "\xA1\xA1"; };
  const std::string name = wholeCharacters(in, 12, [](std::string_view c) { return c != ":"; });
  const std::string value = wholeCharacters(in, 40, noSpace);
  const std::string pad = in.PickValueInArray({"", " ", "  ", "\xA1\xA1 "});
  FUZZ_CHECK(headerValue(name + ":" + pad + value + pad) == value);
  FUZZ_CHECK(headerValue(name) == "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int start = in.ConsumeIntegralInRange(-2, 64);
  const std::string sought = in.ConsumeRandomLengthString(8);
  const std::string text = in.ConsumeRandomLengthString(512);
  checkSearchAndSplit(text, sought, start);
  checkSpacesAndCuts(text, start);
  checkInteger(in);
  checkMarkers(in);
  return 0;
}
