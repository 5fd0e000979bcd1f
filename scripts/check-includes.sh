#!/usr/bin/env bash
# Checks the #include "..." lines of src/ and tools/ against the layer order
#   base <- com <- platform <- frame <- web, accounts, admin, setup <- host <- tools
# (src/programs, the stand-in Windows programs, sit beside the subsystems and use
# only what is below them). A subsystem (web, accounts, admin, setup) is used from
# outside only through the headers listed in its helper_headers.txt. Inside
# src/platform/ the layer folders must not include each other in a cycle.
# Only src/platform (and the stand-in programs) include the system's own headers:
# everything else reaches files, processes and sockets through src/platform.
# Prints every violation and fails when there is one; no exceptions are listed.
set -euo pipefail
cd "$(dirname "$0")/.."

level() {
  case "$1" in
    base) echo 0 ;; com) echo 1 ;; platform) echo 2 ;; frame) echo 3 ;;
    web | accounts | admin | setup | programs) echo 4 ;; host) echo 5 ;; tools) echo 6 ;;
    *) echo "" ;;
  esac
}
is_subsystem() { case "$1" in web | accounts | admin | setup) return 0 ;; *) return 1 ;; esac; }

declared() {  # declared SUBSYSTEM HEADER: HEADER is in src/SUBSYSTEM/helper_headers.txt
  local list="src/$1/helper_headers.txt"
  [ -f "$list" ] && grep -qxF "$2" <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' "$list")
}

failures=0
fail() { echo "check-includes: $*" >&2; failures=$((failures + 1)); }

platform_edges=$(mktemp)
trap 'rm -f "$platform_edges"' EXIT

while IFS=: read -r file _ header; do
  from=${file#src/}
  from=${from%%/*}
  [ "${file%%/*}" = tools ] && from=tools
  to=${header%%/*}
  [ "$to" = "$header" ] && continue  # generated headers, no folder
  to_level=$(level "$to")
  [ -n "$to_level" ] || continue     # not ours (tests' support, third party)
  from_level=$(level "$from")
  if [ -z "$from_level" ]; then
    fail "$file: not in a known layer"
    continue
  fi
  if ((to_level > from_level)); then
    fail "$file includes $header: $from is below $to"
  elif [ "$to" != "$from" ] && ((to_level == from_level)) && ! is_subsystem "$to"; then
    fail "$file includes $header: $from and $to are side by side"
  elif [ "$to" != "$from" ] && is_subsystem "$to" && ! declared "$to" "$header"; then
    fail "$file includes $header: not a helper header of $to (src/$to/helper_headers.txt)"
  fi
  if [ "$from" = platform ] && [ "$to" = platform ]; then
    from_layer=$(cut -d/ -f3 <<<"$file")
    to_layer=$(cut -d/ -f2 <<<"$header")
    [ "$from_layer" != "$to_layer" ] && echo "$to_layer $from_layer" >>"$platform_edges"
  fi
done < <(grep -rnoE '^#include "[^"]+"' src tools --include='*.h' --include='*.cpp' |
  sed -E 's/^([^:]+):[0-9]+:#include "([^"]+)"$/\1::\2/')

while IFS=: read -r file line header; do
  fail "$file:$line includes <$header>: only src/platform calls the system directly"
done < <(grep -rnoE '^#include <(unistd|fcntl|dirent|poll|signal|netdb|spawn|sys/[a-z_]+|arpa/[a-z_]+|netinet/[a-z_]+)\.h>' \
  src tools --include='*.h' --include='*.cpp' | grep -vE '^src/(platform|programs)/' |
  sed -E 's/^([^:]+):([0-9]+):#include <([^>]+)>$/\1:\2:\3/')

for list in src/*/helper_headers.txt; do
  [ -f "$list" ] || continue
  while read -r header; do
    [ -f "src/$header" ] || fail "$list: no such header $header"
  done < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$list")
done

if ! cycle=$(sort -u "$platform_edges" | tsort 2>&1 >/dev/null) || [ -n "$cycle" ]; then
  fail "the layers of src/platform include each other in a cycle:"
  echo "$cycle" >&2
fi

if ((failures)); then
  echo "check-includes: $failures violation(s)" >&2
  exit 1
fi
echo "check-includes: the includes of src/ and tools/ keep the layer order"
