// mergeCookies over two cookie texts of items the fuzzer builds (names from a small set, so that they
// meet; deleted and empty items; spaces around the separators): the merge keeps every cookie that it
// should and no other, new ones first, no item twice; merging the same cookies again changes nothing;
// and the new cookies are left without their spaces. Items are whole characters: an item that ends in
// a lone lead byte takes the "; " after it as its character's trail (the text helpers' rule), and then
// neither of these holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/fuzz_support.h"
#include "web/cookies.h"

namespace {

struct CookieText {
  std::vector<std::string> items;
  std::string text;      // the items with spaces around their separators
  std::string unspaced;  // the same without the spaces
};

CookieText cookieText(FuzzedDataProvider& in) {
  const auto valueCharacter = [](std::string_view c) { return c != ";" && c != " " && c != "\xA1\xA1"; };
  const auto nameCharacter = [&](std::string_view c) { return valueCharacter(c) && c != "="; };
  CookieText cookies;
  for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n) {
    std::string item;
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0:  // empty
        break;
      case 1:  // deleted
        item = in.PickValueInArray({"a", "b", "sid"}) + std::string(in.ConsumeBool() ? "=x" : "") + "=deleted";
        break;
      case 2:  // a name alone
        item = wholeCharacters(in, 3, nameCharacter);
        break;
      default:
        item = (in.ConsumeBool() ? std::string(in.PickValueInArray({"a", "b", "sid"}))
                                 : wholeCharacters(in, 3, nameCharacter)) +
               "=" + wholeCharacters(in, 8, valueCharacter);
    }
    const std::string before = in.PickValueInArray({"", " ", "\xA1\xA1"});
    const std::string after = in.PickValueInArray({"", " ", "  ", "\xA1\xA1"});
    if (!cookies.items.empty()) {
      cookies.text += before + ";" + after;
      cookies.unspaced += ";";
    }
    cookies.items.push_back(item);
    cookies.text += item;
    cookies.unspaced += item;
  }
  if (in.ConsumeBool()) {
    if (cookies.items.empty()) cookies.items.emplace_back();  // ";" is one empty item
    cookies.text += "; ";
    cookies.unspaced += ";";
  } else if (!cookies.items.empty() && cookies.items.back().empty()) {
    cookies.items.pop_back();  // an empty last item is none
  }
  return cookies;
}

std::string nameOf(const std::string& item) { return item.substr(0, item.find('=')); }
bool isDeleted(const std::string& item) {
  return item.size() >= 8 && item.compare(item.size() - 8, 8, "=deleted") == 0;
}
bool contains(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// The merged text's items that are not empty.
std::vector<std::string> itemsOf(const std::string& merged) {
  std::vector<std::string> items;
  for (size_t start = 0; start < merged.size();) {
    const size_t end = std::min(merged.find("; ", start), merged.size());
    if (end > start) items.push_back(merged.substr(start, end - start));
    start = end + 2;
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const CookieText held = cookieText(in);
  const CookieText set = cookieText(in);

  // What the merge should keep: the new cookies, then of the old names the server did not mention the
  // first item of each; never a deleted one, an empty one or one twice.
  std::vector<std::string> expected;
  std::vector<std::string> names;
  for (const std::string& item : set.items) names.push_back(nameOf(item));
  std::vector<std::string> carried = set.items;
  for (const std::string& item : held.items) {
    if (contains(names, nameOf(item))) continue;
    names.push_back(nameOf(item));
    carried.push_back(item);
  }
  for (const std::string& item : carried) {
    if (!item.empty() && !isDeleted(item) && !contains(expected, item)) expected.push_back(item);
  }

  std::string oldCookies = held.text;
  std::string newCookies = set.text;
  const std::string merged = mergeCookies(oldCookies, newCookies);
  FUZZ_CHECK(oldCookies == merged);
  FUZZ_CHECK(newCookies == set.unspaced);
  FUZZ_CHECK(itemsOf(merged) == expected);

  std::string again = set.text;
  FUZZ_CHECK(mergeCookies(oldCookies, again) == merged);
  return 0;
}
