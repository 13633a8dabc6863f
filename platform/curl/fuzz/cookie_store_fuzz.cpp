// The shared cookie store's bounds: cookies that the fuzzer sets in runs of names for up to 80
// domains, then boundCookies(), as after a transfer whose responses set them. The store then holds at
// most 50 cookies a domain and 3000 in all; each domain keeps its newest, in their order; nothing goes
// while the store fits; and a store over its total loses cookies only from its fullest domains.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/curl/curl_transfer.h"
#include "testing/fuzz_support.h"

namespace {

using Names = std::map<std::string, std::vector<std::string>>;  // by domain, in the order first set

// Limits of the input that keep a run short: enough runs to pass 3000 cookies in all.
constexpr size_t maxRuns = 256;
constexpr int domainCount = 80;
constexpr int maxRunLength = 64;

// The cookies in the store, by domain and in curl's order.
Names listed(CURL* easy) {
  curl_slist* list = nullptr;
  FUZZ_CHECK(curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) == CURLE_OK);
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(list, curl_slist_free_all);
  Names names;
  for (const curl_slist* item = list; item != nullptr; item = item->next) {
    std::vector<std::string> fields;
    const std::string line = item->data;
    for (size_t start = 0;;) {
      const size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    FUZZ_CHECK(fields.size() == 7);
    // An expired cookie is gone, though curl lists the last one until the store next changes.
    if (std::stoll(fields[4]) > std::time(nullptr)) names[fields[0]].push_back(fields[5]);
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CurlTransfer transfer;
  FUZZ_CHECK(transfer && transfer.shareCookies());
  CURL* easy = transfer.easy();
  curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");

  // Each three bytes: a domain, the number of a run's first name, the run's length.
  Names set;
  for (size_t i = 0; i + 3 <= size && i / 3 < maxRuns; i += 3) {
    const std::string domain = "d" + std::to_string(data[i] % domainCount) + ".example";
    std::vector<std::string>& names = set[domain];
    for (int k = 0; k <= data[i + 2] % maxRunLength; ++k) {
      const std::string name = "n" + std::to_string(data[i + 1] + k);
      // Until 2100: curl looks over its whole store for expired cookies at every cookie it adds while
      // any is a session cookie, which would make a run of thousands slow.
      const std::string line = domain + "\tFALSE\t/\tFALSE\t4102444800\t" + name + "\tv";
      curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  FUZZ_CHECK(listed(easy) == set);

  transfer.boundCookies();
  const Names kept = listed(easy);
  size_t fitting = 0;
  size_t total = 0;
  size_t fullest = 0;
  for (const auto& [domain, names] : kept) {
    total += names.size();
    fullest = std::max(fullest, names.size());
  }
  for (const auto& [domain, names] : set) {
    const std::vector<std::string> newest(names.end() - std::min<std::ptrdiff_t>(names.size(), 50), names.end());
    fitting += newest.size();
    const auto found = kept.find(domain);
    const std::vector<std::string> left = found == kept.end() ? std::vector<std::string>() : found->second;
    FUZZ_CHECK(left.size() <= newest.size());
    FUZZ_CHECK(std::equal(left.begin(), left.end(), newest.end() - std::ptrdiff_t(left.size())));
    if (left.size() < newest.size()) FUZZ_CHECK(left.size() + 1 >= fullest);
  }
  FUZZ_CHECK(total == std::min<size_t>(fitting, 3000));
  return 0;
}
