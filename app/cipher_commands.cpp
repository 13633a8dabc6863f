#include "app/cipher_commands.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/document.h"
#include "app/file_commands.h"
#include "base/form.h"
#include "cipher/byte_cipher.h"
#include "cipher/sealed/sealed.h"
#include "platform/disk.h"
#include "platform/runtime.h"
#include "platform/textbridge.h"

int sealWorkFactor = defaultWorkFactor;

namespace {

// What a sealed file's work off the window's thread hands back to it. Work that runs out of memory
// leaves the status as it starts.
struct SealedOutcome {
  SealStatus status = SealStatus::outOfMemory;
  bool written = false;
  std::string plain;
};

// Overwrites a passphrase before its memory goes back; the volatile writes are not optimised away.
void wipe(std::string& secret) {
  volatile char* bytes = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  secret.clear();
}

// The passphrase as scrypt takes it. The masked box hands it over as GBK like every text of the
// runtime; here, at the edge of the sealed format, it becomes UTF-8, the bytes that age reads from a
// terminal for the same characters, on Linux and Windows alike. The GBK copy is wiped.
std::string passphraseBytes(std::string& gbk) {
  std::string utf8 = gbkToLosslessUtf8(gbk);
  wipe(gbk);
  return utf8;
}

void tell(const char* text) { runtime().messageBox(text, MB_OK, hintCaption); }

// Why a file could not be sealed or opened, as the window says it.
const char* sealFailure(SealStatus status, bool sealing) {
  switch (status) {
    case SealStatus::wrongPassphrase: return "口令不对，无法解密";
    case SealStatus::notPassphraseFile: return "这个文件是用密钥而不是口令加密的，无法用口令解密";
    case SealStatus::headerDamaged:
    case SealStatus::payloadDamaged: return "文件已损坏或被改动过，无法解密";
    case SealStatus::workFactorTooHigh: return "这个文件要求的计算量太大，无法解密";
    default: return sealing ? "内存不足，内容没有加密" : "内存不足，无法解密";
  }
}

// Runs work off the window's thread, the window busy and no other command starting or closing it
// meanwhile (scrypt takes about a second), then finish on the window's thread.
void runWhileBusy(std::function<void()> work, std::function<void()> finish) {
  commandRunning = true;
  runtime().setBusy(true);
  runtime().runInBackground(
      [work = std::move(work)] {
        work();
        return std::string();
      },
      [finish = std::move(finish)](const std::string&) {
        runtime().setBusy(false);
        commandRunning = false;
        finish();
      });
}

// Asks twice for a new passphrase in the masked box. False after a cancel, and after an empty entry or
// two different ones, which it reports.
bool askNewPassphrase(std::string& passphrase) {
  if (!runtime().inputText("请输入安全加密的口令！", hintCaption, passphrase, INPUT_MASKED)) return false;
  if (passphrase.empty()) {
    tell("没有输入口令，内容没有加密");
    return false;
  }
  std::string again;
  const bool confirmed = runtime().inputText("请再输入一次口令！", hintCaption, again, INPUT_MASKED);
  const bool same = again == passphrase;
  wipe(again);
  if (confirmed && same) return true;
  wipe(passphrase);
  if (confirmed) tell("两次输入的口令不一致，内容没有加密");
  return false;
}

// Decrypt's work on a sealed file: its passphrase once, in the masked box; the text into the editor only
// when the whole file checked out.
void openSealedFile(std::string file) {
  std::string passphrase;
  if (!runtime().inputText("请输入被加密文件的打开口令！", hintCaption, passphrase, INPUT_MASKED)) return;
  if (passphrase.empty()) {
    tell("没有输入口令");
    return;
  }
  auto outcome = std::make_shared<SealedOutcome>();
  runWhileBusy(
      [outcome, file = std::move(file), passphrase = passphraseBytes(passphrase)]() mutable {
        outcome->status = unsealBytes(file, passphrase, outcome->plain);
        wipe(passphrase);
      },
      [outcome] {
        if (outcome->status != SealStatus::done) return tell(sealFailure(outcome->status, false));
        loadDocument(std::move(outcome->plain));
      });
}

}  // namespace

void encryptCommand() {
  std::string bytes = documentBytes();
  if (bytes.empty()) {
    runtime().messageBox("没有输入欲加密的内容", MB_OK, hintCaption);
    return;
  }
  int32_t password = 0;
  if (!runtime().inputBox("请输入写入密码！", hintCaption, {}, password, INPUT_INTEGER)) return;
  encipherBytes(bytes, password);
  if (!runtime().showFileDialog(saveDialogName)) return;
  const std::string path = runtime().dialogFileName(saveDialogName);
  if (!writeWholeFile(path, bytes)) {
    reportNotSaved(path);
    return;
  }
  contentModified = 0;
}

void decryptCommand() {
  if (!saveChangesFirst()) return;
  // After a cancel the dialog still names the file last confirmed in it, which is decrypted again.
  runtime().showFileDialog(openDialogName);
  const std::string path = runtime().dialogFileName(openDialogName);
  if (path.empty()) return;
  ReadStatus status = READ_FAILED;
  std::string bytes = readWholeFile(path, &status);
  if (status != READ_DONE) {
    reportNotRead(path, status);
    return;
  }
  if (isSealed(bytes)) return openSealedFile(std::move(bytes));
  int32_t password = 0;
  if (!runtime().inputBox("请输入被加密文件的打开密码！", hintCaption, {}, password, INPUT_INTEGER)) return;
  decipherBytes(bytes, password);
  loadDocument(std::move(bytes));
}

void sealCommand() {
  std::string text = documentBytes();
  if (text.empty()) return tell("没有输入欲加密的内容");
  std::string passphrase;
  if (!askNewPassphrase(passphrase)) return;
  if (!runtime().showFileDialog(sealedSaveDialogName)) return wipe(passphrase);
  const std::string path = runtime().dialogFileName(sealedSaveDialogName);
  auto outcome = std::make_shared<SealedOutcome>();
  runWhileBusy(
      [outcome, text = std::move(text), passphrase = passphraseBytes(passphrase), path]() mutable {
        std::string file;
        outcome->status = sealBytes(text, passphrase, file, sealWorkFactor);
        wipe(passphrase);
        if (outcome->status == SealStatus::done) outcome->written = writeWholeFile(path, file);
      },
      [outcome, path] {
        if (outcome->status != SealStatus::done) return tell(sealFailure(outcome->status, true));
        if (!outcome->written) return reportNotSaved(path);
        contentModified = 0;
      });
}
