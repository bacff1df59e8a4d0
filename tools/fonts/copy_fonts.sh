#!/usr/bin/env bash
# Copies the fonts the build embeds from the Debian font packages into resources/fonts/, each with
# the package's copyright and licence text beside it. The copies are committed, so a build never
# reads fonts installed on the machine; run this again only to take newer package versions.
#   fonts-croscore: Arimo Regular, the text face of the style-driven look-and-feel
#   fonts-inter:    the regular and bold faces of the house family ("korvane")
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/resources/fonts"
mkdir -p "$out"

copy() {
  local source=$1 target=$2
  if [ ! -f "$source" ]; then
    echo "copy_fonts.sh: $source is missing; install the package (scripts/setup.sh)" >&2
    exit 1
  fi
  install -m 0644 "$source" "$out/$target"
}

copy /usr/share/fonts/truetype/croscore/Arimo-Regular.ttf Arimo-Regular.ttf
copy /usr/share/doc/fonts-croscore/copyright Arimo-LICENSE.txt
copy /usr/share/fonts/opentype/inter/Inter-Regular.otf korvane-Regular.otf
copy /usr/share/fonts/opentype/inter/Inter-Bold.otf korvane-Bold.otf
copy /usr/share/doc/fonts-inter/copyright korvane-LICENSE.txt

{
  echo "Fonts embedded in the plug-in, copied by tools/fonts/copy_fonts.sh:"
  echo "  Arimo-Regular.ttf   fonts-croscore $(dpkg-query -W -f='${Version}' fonts-croscore 2>/dev/null || echo '?')  (Arimo-LICENSE.txt)"
  echo "  korvane-Regular.otf fonts-inter $(dpkg-query -W -f='${Version}' fonts-inter 2>/dev/null || echo '?')  Inter Regular, the house family's regular face (korvane-LICENSE.txt)"
  echo "  korvane-Bold.otf    fonts-inter, Inter Bold, the house family's bold face (korvane-LICENSE.txt)"
} > "$out/README.txt"
