#!/usr/bin/env bash
# The real program and quorlin-cipher keep their memory to themselves: while they run, /proc/PID/mem
# belongs to root rather than to the user running them (who could otherwise read the text out of it),
# and started with an unlimited core-file limit and crashed with SIGSEGV they leave no core file.
# Run as root, they run as nobody here, so that the owner tells something.
# Usage: private_memory_test.sh PATH_TO_QUORLIN PATH_TO_QUORLIN_CIPHER
set -euo pipefail
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp "$1" "$run/quorlin"
tool=$(realpath "$2")
as=()
if [ "$(id -u)" = 0 ]; then
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown nobody "$run"
fi
ulimit -c unlimited
# The sanitizers' own handling of SIGSEGV and of core files stays out of the way.
export ASAN_OPTIONS=handle_segv=0:disable_coredump=0 UBSAN_OPTIONS=handle_segv=0
export QT_QPA_PLATFORM=offscreen HOME=$run
mkfifo "$run/input"
exec 3<>"$run/input"

failed=0
# Starts the command in the run directory, checks its memory's owner while it runs, then crashes it.
check() {
  local name=$1
  shift
  (cd "$run" && exec "${as[@]}" "$@" <&3 >/dev/null 2>&1) &
  local pid=$! owner='' user='' exe='' program
  program=$(realpath "$1")
  # Until setpriv has changed to nobody, the process is root's anyway, and between that change and
  # the exec setpriv itself is kept private by the kernel; the exec makes the program dumpable again
  # until it has run its first lines. So only root's ownership of the program itself, running as
  # someone else, tells that it has made itself private; before that, a SIGSEGV could leave a core.
  for _ in $(seq 100); do
    owner=$(stat -c %u "/proc/$pid/mem" 2>/dev/null) || { owner=gone; break; }
    user=$(awk '/^Uid:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || user=0
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || exe=
    [ "$exe" = "$program" ] && [ "$owner" = 0 ] && [ "$user" != 0 ] && break
    sleep 0.1
  done
  if [ "$exe" != "$program" ] || [ "$owner" != 0 ]; then
    echo "$name: /proc/$pid/mem belongs to user $owner, not to root"
    failed=1
  fi
  kill -SEGV "$pid"
  wait "$pid" || true
  if compgen -G "$run/core*" >/dev/null; then
    echo "$name: left a core file"
    failed=1
    rm -f "$run"/core*
  fi
}

check quorlin "$run/quorlin"
check quorlin-cipher "$tool" encrypt -p 1 - "$run/out"
case $(cat /proc/sys/kernel/core_pattern) in
  core*) ;;
  *) echo "core files go elsewhere here ($(cat /proc/sys/kernel/core_pattern)): only the owner was checked" ;;
esac
exit $failed
