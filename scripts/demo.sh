#!/usr/bin/env bash
# The main job on loopback: a master and a controlled server, each an emulated
# machine with its component folder C:\vestra; vestra-page in front of the
# controlled one; the panel's calls on the master forwarded to it and answered.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only what the demo runs: no tests, benchmarks or setup tool. BUILD_DIR (default
# build) names the build folder.
export BUILD_DIR=${BUILD_DIR:-build}
scripts/build.sh vestractl vestra-page vestra-machine vestra_m vestra_c >/dev/null
bin=$PWD/$BUILD_DIR/bin
work=$(mktemp -d /tmp/vestra-demo-XXXXXX)
page_pid=""
cleanup() { [ -n "$page_pid" ] && kill "$page_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# A machine per side, and the component installed on its drive C as an installer
# does: module registered, default error pages, welcome template, filter folder,
# archiver; on the controlled side also its COM+ application and site.
install_side() {  # side build
  "$bin/vestra-machine" init "$work/$1/machine" >/dev/null
  VESTRA_MACHINE="$work/$1/machine" "$bin/vestra-machine" component install 'C:\vestra' --build "$2" >/dev/null
}
install_side master master
# The setup tool is not built for the demo: its note is left out.
install_side controlled controlled 2> >(grep -v 'setup tool is not built' >&2)
master() { VESTRA_MACHINE="$work/master/machine" "$bin/vestractl" "$@"; }

password="demo-password"
salt=$(cat "$BUILD_DIR/generated/access_salt.txt")
# The access file as the setup tool writes it: no master-address restriction.
digest=$(master vestra_m.host Md5_String_Calc "$salt$password")
printf '&%s&All_IP' "$digest" > "$work/controlled/machine/drives/c/vestra/pi_config.ini"

# Its log of requests goes to a file of its own, apart from what the demo shows.
VESTRA_MACHINE="$work/controlled/machine" "$bin/vestra-page" --listen 127.0.0.1:0 > "$work/page.out" 2> "$work/page.log" &
page_pid=$!
for _ in $(seq 100); do grep -q listening "$work/page.out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/^listening .*:\([0-9]*\)$/\1/p' "$work/page.out")
if [ -z "$port" ]; then cat "$work/page.log" >&2; echo "vestra-page did not start" >&2; exit 1; fi
echo "controlled server: vestra-page on 127.0.0.1:$port"

. scripts/result_meanings.sh
# show LABEL MEMBER RESULT: a result code with its meaning.
show() { printf '%-58s -> %s\n' "$1" "$(explained "$2" "$3")"; }
show "master testconn (run here: no bkwebip)" testconn "$(master vestra_m.host testconn)"
show "master testconn -> controlled, right password" testconn "$(master vestra_m.host testconn 127.0.0.1 "$password" asp "$port")"
show "master testconn -> controlled, wrong password" testconn "$(master vestra_m.host testconn 127.0.0.1 wrong asp "$port")"
show "master Md5_String_Calc 中文 (GBK bytes)" Md5_String_Calc "$(master vestra_m.host Md5_String_Calc 中文)"
show "master testconn -> nobody listening" testconn "\"$(master vestra_m.host testconn 127.0.0.1 "$password" asp 1)\""

scripts/demo_sites.sh "$work" "$port" "$password"
