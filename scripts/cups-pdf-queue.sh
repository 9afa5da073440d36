#!/usr/bin/env bash
# Starts the print scheduler when it is not running and adds the "PDF" queue once; the
# print tests print on it and read the files it writes to ~/PDF.
set -euo pipefail
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
running() { lpstat -r 2>/dev/null | grep -q "scheduler is running"; }
if ! running; then
  "${sudo_cmd[@]}" cupsd
  for _ in $(seq 50); do running && break; sleep 0.2; done
fi
if ! lpstat -p PDF >/dev/null 2>&1; then
  "${sudo_cmd[@]}" lpadmin -p PDF -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E 2>/dev/null
fi
