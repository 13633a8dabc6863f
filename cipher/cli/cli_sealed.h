#pragma once
// quorlin-cipher's sealed files: sealing a stream of plain bytes, and opening a sealed input, in
// constant memory apart from scrypt's own.
#include <functional>
#include <string>
#include <string_view>

#include "cipher/cli/cli_input.h"
#include "cipher/cli/cli_options.h"
#include "cipher/cli/cli_output.h"
#include "cipher/cli/cli_text.h"

// The next plain bytes into piece (replacing what it held); atEnd once there are none left. Stops on a
// read failure, having said why.
using PlainSource = std::function<Stop(std::string& piece, bool& atEnd)>;

// The size of the pieces read.
inline constexpr size_t sealedPieceSize = 1 << 20;

// Seals what next gives into output and commits it. workFactor 0 is the default.
ExitStatus sealInto(Output& output, std::string_view passphrase, int workFactor, bool armor, const PlainSource& next);

// Opens the sealed input, whose first bytes are start, into output and commits it. With text (decrypt
// --utf8) a GBK text is written as UTF-8 and a UTF-8 one as it is; a regular file is opened twice for
// that, first to find the text's encoding. Only bytes of chunks that checked out reach output.
ExitStatus unsealInto(Input& input, const std::string& inputPath, std::string start, Output& output,
                      std::string_view passphrase, DecipheredText* text);
