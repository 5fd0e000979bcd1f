#!/usr/bin/env bash
# Sites end to end: createsite through the master makes a site on the controlled
# server (shown: site node, bindings, folders, account, FTP folder), AddDomain
# adds a host name, a file with "_" in its name is written, packed and unpacked,
# addfoldedomain maps a host name to a sub-folder, deletesite takes it all away
# again. Result codes are shown with their meanings.
#
# Usage: scripts/demo_sites.sh WORK PORT PASSWORD
#   WORK holds master/machine and controlled/machine as scripts/demo.sh makes
#   them (each with its component installed in C:\vestra and registered, the
#   controlled access file written for PASSWORD), and vestra-page serves the
#   controlled machine on 127.0.0.1:PORT. scripts/demo.sh runs it at its end.
# Environment: BUILD_DIR (default build) names the build whose bin/ is used.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/${BUILD_DIR:-build}/bin
if [ $# -ne 3 ]; then
  sed -n '2,12p' "$0" >&2
  exit 2
fi
work=$1 port=$2 password=$3

. scripts/result_meanings.sh
# The panel's call on the master, forwarded to the controlled server; a result
# code is shown with its meaning.
remote() {
  local member=$1; shift
  explained "$member" "$(VESTRA_MACHINE="$work/master/machine" "$bin/vestractl" vestra_m.host "$member" "$@" 127.0.0.1 "$password" asp "$port")"
}
# A look at the controlled machine itself.
on_controlled() { VESTRA_MACHINE="$work/controlled/machine" "$bin/vestra-machine" "$@"; }
title() { printf '\n== %s\n' "$1"; }
www="$work/controlled/machine/drives/c/www"

title "master creatsitepath C:\\www -> controlled"
remote creatsitepath 'C:\www'

title "master createsite demo (wanted site 1) -> controlled"
# ifid ftpid ftpuser password idip webport domain hostdomain doc iisnum maxnum spacenum
# path iissapp cpubfb cputime cpucs log servuftpnum servupath csnum numid sdomain
# usergroup quota webpage
remote createsite 1 1 demo 'Site-Pa55' '' '' demo.cn example.com '' 100 512 50 \
  'C:\www' 1 '' '' '' 1 0 '' 4 '' '' Users 1 default

title "controlled: the site node (secrets masked)"
on_controlled node W3SVC/1
title "controlled: its root application"
on_controlled node W3SVC/1/ROOT
title "controlled: its application pool"
on_controlled node W3SVC/AppPools/demo
title "controlled: the home folder (C:\\www\\demo)"
(cd "$www" && find demo | sort)
title "controlled: the Windows account"
on_controlled user demo
title "controlled: its rights on the home folder"
on_controlled acl 'C:\www\demo'
title "controlled: the FTP account (IIS FTP folder)"
on_controlled node MSFTPSVC/1/ROOT/demo

title "master AddDomain 1 blog.demo.cn -> controlled"
remote AddDomain 1 '' '' blog.demo.cn
title "master listalldomain 1 -> controlled"
remote listalldomain 1 1

title "master: a file with \"_\" in its name written, packed and unpacked -> controlled"
remote sitecreatefolder 1 box
remote sitecreatefiles 1 'box\read_me.txt'
remote sitefilesedit 1 'box\read_me.txt' 'Written through the master.'
remote filearar 1 'box_1.zip' box 0
remote filexrar 1 'box_1.zip' unpacked 0
title "master addfoldedomain 1 box box.demo.cn -> controlled (host name to sub-folder)"
remote addfoldedomain 1 box '' box.demo.cn
title "controlled: the sub-domain map (C:\\vestra\\isapi\\SubDomain.ini)"
tr '\t' ' ' < "$work/controlled/machine/drives/c/vestra/isapi/SubDomain.ini"
title "controlled: the site's files (C:\\www\\demo\\web)"
(cd "$www/demo/web" && find . -type f | sort)
title "master sitefileslist 1 unpacked\\box\\read_me.txt -> controlled"
remote sitefileslist 1 'unpacked\box\read_me.txt'

title "master deletesite 1 (with its files) -> controlled"
# ifid ftpid iissapp servuftpnum servupath delfilenum sdomain quota
remote deletesite 1 1 1 0 '' 1 '' 1
title "controlled afterwards"
gone() { local what=$1; shift; if "$@" >/dev/null 2>&1; then echo "still there: $what"; else echo "gone: $what"; fi; }
gone "site node W3SVC/1" on_controlled node W3SVC/1
gone "pool W3SVC/AppPools/demo" on_controlled node W3SVC/AppPools/demo
gone "FTP folder MSFTPSVC/1/ROOT/demo" on_controlled node MSFTPSVC/1/ROOT/demo
gone "Windows account demo" on_controlled user demo
gone "home folder C:\www\demo" test -e "$www/demo"
title "master deletesite 1 again -> controlled"
remote deletesite 1 1 1 0 '' 1 '' 1
