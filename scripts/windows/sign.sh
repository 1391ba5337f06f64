#!/usr/bin/env bash
# Signs Windows programs in place (Authenticode, SHA-256) with osslsigncode:
#
#   VZR40_SIGN_PFX=code-signing.pfx VZR40_SIGN_PASSWORD=... \
#     bash scripts/windows/sign.sh FILE.exe...
#
# $VZR40_SIGN_PFX: the certificate with its private key (PKCS#12);
# $VZR40_SIGN_PASSWORD: its password (empty when it has none);
# $VZR40_SIGN_TIMESTAMP: an RFC 3161 time-stamping server's URL, so that the
# signature stays valid after the certificate expires (needs the network;
# none by default).
set -euo pipefail

pfx=${VZR40_SIGN_PFX:?set VZR40_SIGN_PFX to the certificate to sign with}
if [ ! -r "$pfx" ]; then
  echo "cannot read the certificate $pfx" >&2
  exit 1
fi
# The password goes through a file of this user's, not the command line.
pass=$(mktemp)
trap 'rm -f "$pass"' EXIT
chmod 600 "$pass"
printf '%s' "${VZR40_SIGN_PASSWORD:-}" >"$pass"
timestamp=()
if [ -n "${VZR40_SIGN_TIMESTAMP:-}" ]; then timestamp=(-ts "$VZR40_SIGN_TIMESTAMP"); fi

for file; do
  rm -f "$file.signed"
  if ! osslsigncode sign -pkcs12 "$pfx" -readpass "$pass" -h sha256 -n "VZR40 Config" \
       "${timestamp[@]}" -in "$file" -out "$file.signed" >"$file.sign-log" 2>&1; then
    cat "$file.sign-log" >&2
    rm -f "$file.signed" "$file.sign-log"
    echo "cannot sign $file" >&2
    exit 1
  fi
  rm -f "$file.sign-log"
  mv "$file.signed" "$file"
done
