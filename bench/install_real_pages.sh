#!/usr/bin/env bash
# Installs Debian documentation packages whose HTML the real-page benchmark reads from
# /usr/share/doc: Python's Sphinx manuals, the JDK's javadoc, GLib's gtk-doc (DocBook)
# reference and Bash's makeinfo manual. The pages are never copied into the repository.
set -euo pipefail
packages=(python3.11-doc openjdk-17-doc libglib2.0-doc bash-doc time libxml2-utils)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${packages[@]}"
