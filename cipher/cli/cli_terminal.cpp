// The terminal and the environment of quorlin-cipher on POSIX systems.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "cipher/cli/cli_input.h"
#include "cipher/cli/cli_passphrase.h"

std::optional<std::string> environmentText(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

bool promptOnTerminal(const char* prompt, std::string& line) {
  const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return false;
  // While echo is off, interrupts wait: one that came meanwhile ends the tool once the terminal is as it
  // was, after the line.
  sigset_t held;
  sigset_t previous;
  sigemptyset(&held);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&held, signal);
  ::sigprocmask(SIG_BLOCK, &held, &previous);
  termios before{};
  const bool echoOff = ::tcgetattr(terminal, &before) == 0;
  if (echoOff) {
    termios quiet = before;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(terminal, TCSANOW, &quiet);
  }
  ssize_t written = ::write(terminal, prompt, std::strlen(prompt));
  static_cast<void>(written);
  line.clear();
  char byte = 0;
  ssize_t n = 0;
  while ((n = readInput(terminal, &byte, 1)) == 1 && byte != '\n' && line.size() < firstLineLimit) line += byte;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (echoOff) ::tcsetattr(terminal, TCSANOW, &before);
  ::close(terminal);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return n >= 0;
}
