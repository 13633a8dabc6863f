// What Open, Decrypt and a dropped file have in common: each replaces the editor's text with a file's,
// asks about changed text first, and refuses what it cannot or should not read. Texts here are GBK
// bytes.
#include <gmock/gmock.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <optional>

#include "app/cipher_commands.h"
#include "app/document.h"
#include "app/file_commands.h"
#include "app/tests/command_fixture.h"
#include "base/form.h"

namespace {

using testing::ElementsAreArray;
using testing::HasSubstr;

const std::string closePrompt = "message: 文本内容已改变 是否需要保存？ / 提示";
const std::string saveDialog = std::string("file: ") + saveDialogName + " / ";
const std::string openDialog = std::string("file: ") + openDialogName + " / ";

// A plain file of folder that Open and a drop load as the text "AAAAA".
std::string plainFile(const std::string& folder) {
  writeBytes(folder + "/aaaaa.txt", "AAAAA");
  return folder + "/aaaaa.txt";
}

// How far an entry point gets: it stops at the question about changed text, or after choosing a file
// that it cannot read, or it reads the file.
enum class Reach { question, choice, reading };

struct EntryPoint {
  const char* name;
  // A file in folder that this entry point loads as the text "AAAAA".
  std::string (*loadable)(const std::string& folder);
  // Queues what the user answers on the way as far as reach (the dialog's file for Open and Decrypt,
  // the password for Decrypt), then runs the entry point on file.
  void (*open)(ScriptedRuntime& ui, const std::string& file, Reach reach);
  // What the entry point shows once the question is answered, as far as the choice of a file and as far
  // as reading it: its dialog (none for a drop) and its password box (Decrypt's).
  std::vector<std::string> toChoose;
  std::vector<std::string> toRead;
};

const EntryPoint entryPoints[] = {
    {"Open",
     plainFile,
     [](ScriptedRuntime& ui, const std::string& file, Reach reach) {
       if (reach != Reach::question) ui.answerFile(file);
       openCommand();
     },
     {openDialog},
     {openDialog}},
    {"Decrypt",
     [](const std::string& folder) {
       writeBytes(folder + "/aaaaa.enc", readBytes(QUORLIN_CIPHER_FIXTURES "/aaaaa.enc"));  // under password 0
       return folder + "/aaaaa.enc";
     },
     [](ScriptedRuntime& ui, const std::string& file, Reach reach) {
       if (reach != Reach::question) ui.answerFile(file);
       if (reach == Reach::reading) ui.answerInput("");  // no password is asked for a file that cannot be read
       decryptCommand();
     },
     {openDialog},
     {openDialog, "input: 请输入被加密文件的打开密码！ / 提示"}},
    {"Drop", plainFile, [](ScriptedRuntime&, const std::string& file, Reach) { openDroppedFile(file); }, {}, {}},
};

class OpenEntryPoint : public CommandTest, public testing::WithParamInterface<EntryPoint> {
 protected:
  void open(const std::string& file, Reach reach) { GetParam().open(ui, file, reach); }
  // What came first, then what the entry point shows on its way as far as reach, then what it says last.
  std::vector<std::string> shown(std::vector<std::string> first, Reach reach,
                                 std::vector<std::string> last = {}) const {
    const std::vector<std::string>& way = reach == Reach::reading ? GetParam().toRead : GetParam().toChoose;
    first.insert(first.end(), way.begin(), way.end());
    first.insert(first.end(), last.begin(), last.end());
    return first;
  }
};

// Only No, or a save that happened, lets the entry point replace changed text; Cancel, and a Yes whose
// save dialog was cancelled, keep the text and its flag.
TEST_P(OpenEntryPoint, ChangedTextIsOfferedForSavingFirst) {
  const std::string file = GetParam().loadable(directory);
  type("mine");
  ui.answerMessage(ID_CANCEL);
  open(file, Reach::question);
  EXPECT_EQ(ui.editor, "mine");
  EXPECT_EQ(contentModified, 1);
  EXPECT_THAT(boxes(), ElementsAreArray({closePrompt}));

  ui.shown.clear();
  ui.answerMessage(ID_YES);     // save first
  ui.answerFile(std::nullopt);  // ... but cancel the save dialog: the entry point stops
  open(file, Reach::question);
  EXPECT_EQ(ui.editor, "mine");
  EXPECT_EQ(contentModified, 1);
  EXPECT_THAT(boxes(), ElementsAreArray({closePrompt, saveDialog}));

  ui.shown.clear();
  ui.answerMessage(ID_NO);
  open(file, Reach::reading);
  EXPECT_EQ(ui.editor, "AAAAA");
  EXPECT_EQ(contentModified, 0);
  EXPECT_THAT(boxes(), ElementsAreArray(shown({closePrompt}, Reach::reading)));

  type("mine");
  ui.answerMessage(ID_YES);
  ui.answerFile(path("mine.txt"));  // saved this time: the entry point goes on
  open(file, Reach::reading);
  EXPECT_EQ(readBytes(path("mine.txt")), "mine");
  EXPECT_EQ(ui.editor, "AAAAA");
  EXPECT_EQ(contentModified, 0);
}

TEST_P(OpenEntryPoint, UnreadableFileIsReportedAndTheTextKept) {
  type("kept");
  ui.answerMessage(ID_NO);                   // not saved first
  open(path("removed.txt"), Reach::choice);  // chosen, then removed before it was read
  EXPECT_EQ(ui.editor, "kept");
  EXPECT_EQ(contentModified, 1) << "nothing was loaded, so the text is still the changed one";
  ASSERT_EQ(ui.shown.size(), shown({closePrompt}, Reach::choice).size() + 1);
  EXPECT_EQ(ui.shown.back().caption, hintCaption);
  EXPECT_THAT(ui.shown.back().text, HasSubstr(path("removed.txt")));
}

#ifndef _WIN32
// Unchanged text is replaced without a question, but not by what cannot be a text's file.
TEST_P(OpenEntryPoint, SpecialAndHugeFilesAreRefusedWithAMessage) {
  ASSERT_EQ(::mkfifo(path("fifo.txt").c_str(), 0600), 0);          // no writer: reading would wait forever
  std::filesystem::create_symlink("/dev/zero", path("zero.txt"));  // endless
  writeBytes(path("huge.txt"), "x");
  ASSERT_EQ(::truncate(path("huge.txt").c_str(), off_t(maxReadSize) + 1), 0);  // sparse
  const std::pair<std::string, std::string> cases[] = {
      {path("fifo.txt"), "message: 无法读取文件“" + path("fifo.txt") + "”。 / 提示"},
      {path("zero.txt"), "message: 无法读取文件“" + path("zero.txt") + "”。 / 提示"},
      {path("huge.txt"), "message: 文件“" + path("huge.txt") + "”太大（超过 1 GB），无法打开。 / 提示"},
  };
  for (const auto& [file, message] : cases) {
    ui.editor = "kept";
    ui.shown.clear();
    open(file, Reach::choice);
    EXPECT_EQ(ui.editor, "kept");
    EXPECT_THAT(boxes(), ElementsAreArray(shown({}, Reach::choice, {message})));
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(OpenDecryptAndDrop, OpenEntryPoint, testing::ValuesIn(entryPoints),
                         [](const testing::TestParamInfo<EntryPoint>& info) { return info.param.name; });

}  // namespace
