#!/usr/bin/env bash
# The main job on loopback: a master and a controlled server, each an emulated
# machine with its component folder; vestra-page in front of the controlled one;
# the panel's calls on the master forwarded to it and answered.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=build scripts/build.sh >/dev/null
bin=$PWD/build/bin
work=$(mktemp -d /tmp/vestra-demo-XXXXXX)
page_pid=""
cleanup() { [ -n "$page_pid" ] && kill "$page_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

install_side() {  # side module
  mkdir -p "$work/$1/component"
  cp "build/component/$2" "$work/$1/component/"
  "$bin/vestra-machine" init "$work/$1/machine" >/dev/null
  VESTRA_MACHINE="$work/$1/machine" "$bin/vestractl" --register "$work/$1/component/$2"
}
install_side master vestra_m.so
install_side controlled vestra_c.so
master() { VESTRA_MACHINE="$work/master/machine" "$bin/vestractl" "$@"; }

password="demo-password"
salt=$(cat build/generated/access_salt.txt)
# The access file as the setup tool writes it: no master-address restriction.
digest=$(master vestra_m.host Md5_String_Calc "$salt$password")
printf '&%s&All_IP' "$digest" > "$work/controlled/component/pi_config.ini"

VESTRA_MACHINE="$work/controlled/machine" "$bin/vestra-page" --listen 127.0.0.1:0 > "$work/page.out" &
page_pid=$!
for _ in $(seq 100); do grep -q listening "$work/page.out" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/^listening .*:\([0-9]*\)$/\1/p' "$work/page.out")
echo "controlled server: vestra-page on 127.0.0.1:$port"

show() { printf '%-58s -> %s\n' "$1" "$2"; }
show "master testconn (run here: no bkwebip)" "$(master vestra_m.host testconn)"
show "master testconn -> controlled, right password" "$(master vestra_m.host testconn 127.0.0.1 "$password" asp "$port")"
show "master testconn -> controlled, wrong password" "$(master vestra_m.host testconn 127.0.0.1 wrong asp "$port")"
show "master Md5_String_Calc 中文 (GBK bytes)" "$(master vestra_m.host Md5_String_Calc 中文)"
show "master testconn -> nobody listening" "\"$(master vestra_m.host testconn 127.0.0.1 "$password" asp 1)\""

scripts/demo_sites.sh "$work" "$port" "$password"
