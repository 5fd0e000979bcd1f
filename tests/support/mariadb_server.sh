#!/usr/bin/env bash
# The MariaDB server of the database tests: `start STATE` makes a private data
# folder under a temporary folder, starts mariadbd on loopback (127.0.0.1 and
# ::1, a free port from 13306 on, never MySQL's own 3306, so no test can pass
# by reaching some other server there) with the anonymous accounts dropped and an
# administrator account added, and writes what the tests need into STATE;
# `stop STATE` ends it and removes its folders. A second start while the server
# runs does nothing.
set -euo pipefail
command=$1
state=$2
mkdir -p "$state"
exec 9>"$state/lock"
flock 9

# Memory-backed when the machine has it: the tests' throwaway data need no disk
# flushes.
data_root() { if [ -d /dev/shm ] && [ -w /dev/shm ]; then echo /dev/shm; else echo "${TMPDIR:-/tmp}"; fi; }
socket_of() { echo "$(cat "$state/home")/mysqld.sock"; }
client() { mariadb --no-defaults --protocol=socket --socket="$(socket_of)" -uroot "$@"; }
running() { [ -f "$state/ready" ] && client -e "SELECT 1" >/dev/null 2>&1; }

stop() {
  [ -f "$state/home" ] || return 0
  local home pid
  home=$(cat "$state/home")
  pid=$(cat "$home/mariadbd.pid" 2>/dev/null || true)
  mariadb-admin --no-defaults --protocol=socket --socket="$(socket_of)" -uroot shutdown >/dev/null 2>&1 ||
    { [ -n "$pid" ] && kill "$pid" 2>/dev/null; } || true
  for _ in $(seq 1 100); do
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -rf "$home"
  rm -f "$state/home" "$state/ready" "$state/port" "$state/socket"
}

free_port() {  # from
  local port
  for port in $(seq "$1" 13399); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  echo "no free port for MariaDB" >&2
  return 1
}

# Starts mariadbd on PORT; fails when it ends before it answers.
launch() {  # home user port
  local pid
  setsid mariadbd --no-defaults --user="$2" --datadir="$1/data" --socket="$1/mysqld.sock" \
    --port="$3" --bind-address=127.0.0.1,::1 --pid-file="$1/mariadbd.pid" --log-error="$1/error.log" \
    --skip-log-bin --innodb-buffer-pool-size=16M --innodb-log-file-size=8M </dev/null >/dev/null 2>&1 9>&- &
  pid=$!
  for _ in $(seq 1 300); do
    client -e "SELECT 1" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

start() {
  running && return 0
  stop
  local home user port
  home=$(mktemp -d "$(data_root)/vestra-mariadb-XXXXXX")
  echo "$home" >"$state/home"
  user=$(id -un)
  mariadb-install-db --no-defaults --user="$user" --datadir="$home/data" --auth-root-authentication-method=normal \
    --skip-test-db >"$home/install.log" 2>&1 || { cat "$home/install.log" >&2; return 1; }
  # A port found free may be taken by another server starting at the same
  # moment: then the next one is tried.
  port=13305
  for _ in 1 2 3 4 5; do
    port=$(free_port $((port + 1)))
    launch "$home" "$user" "$port" && break
    grep -q "Address already in use" "$home/error.log" || break
  done
  client -e "SELECT 1" >/dev/null || { cat "$home/error.log" >&2; return 1; }
  client <<'SQL'
DELETE FROM mysql.global_priv WHERE User = '';
FLUSH PRIVILEGES;
CREATE USER 'vestraadmin'@'localhost' IDENTIFIED BY 'adm;pw={x}';
GRANT ALL PRIVILEGES ON *.* TO 'vestraadmin'@'localhost' WITH GRANT OPTION;
SQL
  echo "$port" >"$state/port"
  socket_of >"$state/socket"
  touch "$state/ready"
}

case $command in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop STATE" >&2; exit 2 ;;
esac
