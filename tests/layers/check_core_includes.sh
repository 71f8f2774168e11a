#!/usr/bin/env bash
# The include roots keep a core from seeing higher layers; this catches what
# they cannot: Qt's module-qualified widget headers, a core reaching into
# its own ui/ folder by a relative path, and paths that climb out.
set -u
root=${1:?source folder}
cd "$root" || exit 2
hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*(<QtWidgets/|"(\.\./|ui/|shell/))' \
       --include='*.cpp' --include='*.h' platform intake display mapdata aircraftdata links sim 2>/dev/null \
       | grep -vE '^[a-z]+/ui/')
if [ -n "$hits" ]; then
  echo "includes against the layers:"
  echo "$hits"
  exit 1
fi
echo "core includes: 1 passed, 0 failed"
