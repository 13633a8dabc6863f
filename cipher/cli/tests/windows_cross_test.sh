#!/usr/bin/env bash
# quorlin-cipher on Linux and quorlin-cipher.exe under Wine read each other's files byte for byte:
# usage: windows_cross_test.sh LINUX_TOOL WINDOWS_TOOL WINE_RUN. Exits 77 (skipped) without the Linux
# tool, which the test preset builds.
set -euo pipefail
linux=$1 windows=$2 wine=$3
[ -x "$linux" ] || { echo "no Linux tool at $linux: build the test preset first"; exit 77; }
fixtures=$(cd "$(dirname "$0")/../../tests/fixtures" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
win() { "$wine" "$windows" "$@"; }

# The texts: the fixtures, every byte value, and a stream of several of the tools' pieces.
cp "$fixtures"/*.plain .
for b in $(seq 0 255); do printf "\\$(printf %03o "$b")"; done > every-byte.plain
head -c 3000017 /dev/urandom > stream.plain

# The fixtures decrypt to their plain texts with the Windows tool as with the Linux one.
while read -r name password; do
  win decrypt -p "$password" "$fixtures/$name.enc" "$name.win" 2>/dev/null
  cmp -s "$name.win" "$fixtures/$name.plain" || fail "$name.enc decrypted under Wine"
done <<'LIST'
aaaaa 0
chinese-crlf 20240611
wrap 1
negative -42
LIST

for plain in *.plain; do
  for password in -7 2147483647; do
    "$linux" encrypt -p "$password" "$plain" linux.enc
    win encrypt -p "$password" "$plain" windows.enc
    cmp -s linux.enc windows.enc || fail "$plain encrypted under $password differs"
    win decrypt -p "$password" linux.enc from-linux.out 2>/dev/null
    cmp -s from-linux.out "$plain" || fail "$plain: Linux's file decrypted under Wine"
    "$linux" decrypt -p "$password" windows.enc from-windows.out 2>/dev/null
    cmp -s from-windows.out "$plain" || fail "$plain: Wine's file decrypted on Linux"
    rm -f linux.enc windows.enc from-linux.out from-windows.out
  done
done

# Standard input and output are binary: CR LF, Ctrl+Z and zero bytes pass.
"$linux" encrypt -p 5 every-byte.plain every-byte.enc
win decrypt -p 5 - - < every-byte.enc > piped.out 2>/dev/null
cmp -s piped.out every-byte.plain || fail "decrypt from standard input to standard output under Wine"

# Chinese names reach the file system as their characters: the W command line, read as code page 936.
win encrypt -p 9 chinese-crlf.plain 加密.enc
[ -f 加密.enc ] || fail "a Chinese output name under Wine"
"$linux" decrypt -p 9 加密.enc - 2>/dev/null | cmp -s - chinese-crlf.plain || fail "the Chinese-named file on Linux"
win decrypt -p 9 加密.enc 解密.txt 2>/dev/null
cmp -s 解密.txt chinese-crlf.plain || fail "a Chinese input name under Wine"

# --utf8 both ways: UTF-8 text in, the same GBK file out, and back.
printf '你好\r\n世界！€ abc\n' > text.utf8
"$linux" encrypt --utf8 -p 77 text.utf8 text-linux.enc
win encrypt --utf8 -p 77 text.utf8 text-windows.enc
cmp -s text-linux.enc text-windows.enc || fail "--utf8 encrypt differs"
win decrypt --utf8 -p 77 text-linux.enc text-back.utf8
cmp -s text-back.utf8 text.utf8 || fail "--utf8 decrypt under Wine"

# An existing output is kept without --force (exit 4), and replaced with it.
echo kept > existing.txt
set +e
win encrypt -p 1 every-byte.plain existing.txt 2>/dev/null
code=$?
set -e
[ "$code" -eq 4 ] || fail "an existing output: exit $code, not 4"
[ "$(cat existing.txt)" = kept ] || fail "an existing output was changed"
win encrypt --force -p 1 every-byte.plain existing.txt
"$linux" decrypt -p 1 existing.txt - 2>/dev/null | cmp -s - every-byte.plain || fail "--force under Wine"
[ "$(ls -A | grep -c '^\.')" -eq 0 ] || fail "temporary files left: $(ls -A)"

# Sealed files both ways, under a passphrase that is not ASCII, binary and armoured.
printf 'correct \351\251\254\n' > phrase
"$linux" seal --work-factor 10 --passphrase-file phrase stream.plain linux.age
win decrypt --passphrase-file phrase linux.age sealed-from-linux.out
cmp -s sealed-from-linux.out stream.plain || fail "Linux's sealed file opened under Wine"
win seal --work-factor 10 --armor --passphrase-file phrase stream.plain windows.age
"$linux" decrypt --passphrase-file phrase windows.age sealed-from-windows.out
cmp -s sealed-from-windows.out stream.plain || fail "Wine's sealed file opened on Linux"
printf 'wrong\n' > wrong
set +e
win decrypt --passphrase-file wrong linux.age wrong.out 2>/dev/null
code=$?
set -e
[ "$code" -eq 5 ] || fail "a wrong passphrase under Wine: exit $code, not 5"
[ ! -e wrong.out ] || fail "a wrong passphrase under Wine left an output"

[ "$failures" -eq 0 ] && echo "all cross checks passed"
exit $((failures > 0))
