#!/bin/sh
# Reads Plim.exe back: a GUI program that imports only system DLLs, with its application manifest,
# the icon in six sizes and the Hebrew version record.
set -eu
exe=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

headers=$(x86_64-w64-mingw32-objdump -p "$exe")
echo "$headers" | grep -q "Subsystem.*(Windows GUI)" || fail "not a Windows GUI program"
dlls=$(echo "$headers" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)
for dll in $dlls; do
  case $dll in
    kernel32.dll | msvcrt.dll | ws2_32.dll | mswsock.dll | winhttp.dll | bcrypt.dll | advapi32.dll) ;;
    *) fail "imports $dll" ;;
  esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Type 14 is an icon group; 1037 is 0x040D, Hebrew.
wrestool --extract --type=14 --language=1037 --output="$work/plim.ico" "$exe" ||
  fail "no Hebrew icon group"
sizes=$(icotool --list "$work/plim.ico" | sed -n 's/.*--width=\([0-9]*\).*--bit-depth=32.*/\1/p' | tr '\n' ' ')
[ "$sizes" = "256 64 48 32 24 16 " ] || fail "icon sizes: $sizes"
icotool --extract --output="$work" "$work/plim.ico"
for png in "$work"/*.png; do
  head -c 8 "$png" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" || fail "$png is not a PNG"
done

# Type 16 is the version record; its strings are UTF-16.
wrestool --extract --raw --type=16 --language=1037 "$exe" >"$work/version.bin" ||
  fail "no Hebrew version record"
text=$(iconv -f UTF-16LE -t UTF-8 <"$work/version.bin" 2>/dev/null | tr -c '[:print:]' '|')
for pair in "CompanyName|Dralen" "FileDescription|Tavrelo" "FileVersion|1.0.0.0" \
  "InternalName|Plim" "OriginalFilename|Plim.exe" "ProductName|Tavrelo" "ProductVersion|1.0.0.0" \
  "040D04B0"; do
  echo "$text" | grep -q "$(echo "$pair" | sed 's/|/|*/')" || fail "version record lacks $pair"
done
# The fixed part: signature, then file and product version 1.0.0.0 (each as 0x00010000 0x00000000),
# and the translation: Hebrew, code page 1200.
hex=$(od -An -tx1 -v "$work/version.bin" | tr -d ' \n')
echo "$hex" | grep -q "bd04effe0000010000000100000000000000010000000000" || fail "fixed versions: $hex"
echo "$hex" | grep -q "0d04b004" || fail "no translation 0x040D, 1200"
# Type 24 is the manifest, id 1 the one the loader reads for a program.
wrestool --extract --raw --type=24 --name=1 "$exe" >"$work/manifest.xml" || fail "no manifest"
xmllint --noout "$work/manifest.xml" || fail "the manifest is not well-formed XML"
# One value of the manifest, by the element's name and the attribute's (or its text without one).
value() {
  path="//*[local-name()='$1']"
  if [ $# -gt 1 ]; then path="string($path/@$2)"; else path="string($path)"; fi
  xmllint --xpath "$path" "$work/manifest.xml"
}
expect() {
  got=$1
  shift
  [ "$got" = "$*" ] || fail "manifest: $* wanted, $got found"
}
expect "$(value requestedExecutionLevel level)" asInvoker
expect "$(value requestedExecutionLevel uiAccess)" false
# Windows 10 and 11
expect "$(value supportedOS Id)" "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
expect "$(value dpiAwareness)" PerMonitorV2
expect "$(value dpiAware)" true/pm
expect "$(value activeCodePage)" UTF-8
controls="//*[local-name()='dependentAssembly']/*[local-name()='assemblyIdentity']"
expect "$(xmllint --xpath "concat($controls/@name, ' ', $controls/@version, ' ', $controls/@publicKeyToken)" "$work/manifest.xml")" \
  "Microsoft.Windows.Common-Controls 6.0.0.0 6595b64144ccf1df"
echo "resources: 1 passed, 0 failed"
