/*
 * Drives the built tool in two ways. run builds a shell command with every word quoted, feeds
 * standard input from the stdin file or from cat through a pipe, and collects the exit code and
 * the stdout and stderr files. start spawns the tool directly without waiting, so that tests can
 * signal it, see it drain its input with waitUntilRead and measure its staged output through /proc
 * with stagedBytes.
 */
#include "cipher/cli/tests/cipher_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

// Wraps the word in single quotes; each ' inside becomes '\'' (close, escaped quote, reopen), so
// it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The work folder is made after the base setup, since file() names lie in it and workNames lists
// it.
void CipherTool::SetUp() {
  TemporaryDirectoryTest::SetUp();
  std::filesystem::create_directory(path("work"));
}

Result CipherTool::run(const std::vector<std::string>& arguments, const std::string& input,
                       const std::vector<std::string>& environment, const std::string& output) {
  // The input always goes through a file; it is then either redirected to the tool or piped to it
  // by cat.
  writeBytes(path("stdin"), input);
  // Appended piece by piece: GCC 12 at -O2 warns falsely (-Wrestrict) about "text" + std::string.
  std::string command = shellSetup;
  const auto add = [&command](const char* before, const std::string& word) {
    command.append(before).append(quoted(word));
  };
  if (pipeInput) add("cat ", path("stdin"));
  // env -u removes both password variables from the inherited environment, so a password can only
  // come from the caller's NAME=VALUE words that follow.
  command +=
      pipeInput ? " | env -u QUORLIN_PASSWORD -u QUORLIN_PASSPHRASE" : "env -u QUORLIN_PASSWORD -u QUORLIN_PASSPHRASE";
  for (const std::string& word : environment) add(" ", word);
  add(" ", QUORLIN_CIPHER_TOOL);
  for (const std::string& word : arguments) add(" ", word);
  if (!pipeInput) add(" <", path("stdin"));
  // Standard output goes to the given file, for example /dev/full, or else to the stdout file.
  add(" >", output.empty() ? path("stdout") : output);
  add(" 2>", path("stderr"));
  const int status = std::system(command.c_str());
  Result result;
  // Code -1 when the shell did not exit normally.
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = readBytes(path("stdout"));
  result.err = readBytes(path("stderr"));
  return result;
}

pid_t CipherTool::start(const std::vector<std::string>& arguments, int input) {
  // Drops every variable starting with QUORLIN_PASS; the kept pointers refer into environ itself.
  std::vector<char*> environment;
  for (char** variable = environ; *variable; ++variable)
    if (!std::string(*variable).starts_with("QUORLIN_PASS")) environment.push_back(*variable);
  environment.push_back(nullptr);
  std::vector<std::string> words = {QUORLIN_CIPHER_TOOL};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into words, which must stay alive until posix_spawn has run.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The dup2 is only added when input is not already standard input.
  if (input != STDIN_FILENO) posix_spawn_file_actions_adddup2(&files, input, STDIN_FILENO);
  const std::string errors = path("stderr");
  // Standard error is truncated into the stderr file; standard output is inherited from the test.
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  // The empty mask is set before the three signals are added to the same set, so the child starts
  // with no signal blocked and with SIGINT, SIGTERM and SIGHUP at their default action.
  posix_spawnattr_setsigmask(&attributes, &signals);
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // posix_spawn takes the path as given, without a PATH search; any error gives -1.
  const int error = posix_spawn(&pid, words[0].c_str(), &files, &attributes, argv.data(), environment.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  return error == 0 ? pid : -1;
}

bool CipherTool::waitUntilRead(int input) {
  // Polls 1000 times at 10 ms, about ten seconds; FIONREAD gives the bytes still unread, and a
  // failed ioctl gives false.
  for (int wait = 0; wait < 1000; ++wait) {
    int waiting = 0;
    if (::ioctl(input, FIONREAD, &waiting) != 0) return false;
    if (waiting == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

int64_t CipherTool::stagedBytes(pid_t pid) const {
  const std::string folder = path("work") + "/";
  std::error_code error;
  // Lists the process's open descriptors; when they cannot be listed, for example after the
  // process has gone, -1 is returned.
  std::filesystem::directory_iterator files("/proc/" + std::to_string(pid) + "/fd", error);
  if (error) return -1;
  for (const auto& entry : files) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    struct stat info {};
    // stat through the descriptor's link gives the size of the open file whether or not it has a
    // name; the first regular file under work is the one returned.
    if (!error && target.starts_with(folder) && ::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
      return info.st_size;
  }
  // No open file under work.
  return 0;
}
