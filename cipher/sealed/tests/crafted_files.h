#pragma once
// Sealed files made by hand under a known file key, so that a test can build what no sealer writes: a
// header that breaks one rule of the format yet carries a right MAC, or a payload whose chunks break
// the STREAM order.
#include <string>
#include <string_view>
#include <vector>

namespace crafted {

inline constexpr std::string_view passphrase = "crafted";
inline const std::string version = "age-encryption.org/v1\n";

// The scrypt stanza that wraps the file key under passphrase: "-> scrypt SALT WF\nBODY\n".
std::string stanza(int workFactor = 2);
// The header of text (the lines before the MAC line), with its right MAC line.
std::string header(std::string_view text);

struct Chunk {
  std::string plain;
  bool final;
};
// The payload: the nonce, then each chunk sealed under its index and flag.
std::string payload(const std::vector<Chunk>& chunks);

}  // namespace crafted
