#!/usr/bin/env bash
# Adds fresh throw-away credentials to a scratch corpus of the client
# credentials target (no key or certificate is kept in the repository):
# an EC P-256 and an Ed25519 key with their self-signed certificates, in PEM
# and DER. Each seed starts with the byte that picks the decoder: 0 for a
# certificate, 1 for a key.
set -euo pipefail
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for kind in ec ed25519; do
  case $kind in
    ec) openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/key.pem" 2>/dev/null ;;
    ed25519) openssl genpkey -algorithm ED25519 -out "$work/key.pem" 2>/dev/null ;;
  esac
  openssl req -new -x509 -key "$work/key.pem" -subj "/CN=fuzz seed" -days 2 -out "$work/cert.pem" 2>/dev/null
  openssl pkey -in "$work/key.pem" -outform DER -out "$work/key.der"
  openssl x509 -in "$work/cert.pem" -outform DER -out "$work/cert.der"
  for form in pem der; do
    { printf '\0'; cat "$work/cert.$form"; } > "$out/generated_${kind}_cert_$form"
    { printf '\1'; cat "$work/key.$form"; } > "$out/generated_${kind}_key_$form"
  done
done
