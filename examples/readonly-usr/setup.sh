#!/bin/sh
# For a read-only /usr: run once as root, while /usr is writable, for each job.
# The job is a link of weekrun; its data file is a root-made link into
# /var/lib/weekrun, which stays writable; its lock, which lies beside the
# link, is made here, empty, as the first run could not make it.
#   sh setup.sh weekrun-scan [BIN_DIR [STATE_DIR]]
set -eu
job=$1
bin=${2:-/usr/local/bin}
state=${3:-/var/lib/weekrun}
umask 022
if [ ! -e "$state" ] && [ ! -L "$state" ]; then
  mkdir -p -- "$(dirname -- "$state")"
  mkdir -- "$state"
fi
# A directory someone else made, or that others can write, could be swapped
# under the job; weekrun would refuse it at every boot.
if [ -L "$state" ] || [ ! -d "$state" ] || [ "$(stat -c %u -- "$state")" != "$(id -u)" ] ||
   [ -n "$(find "$state" -maxdepth 0 -perm /022)" ]; then
  echo "setup.sh: $state must be a directory of $(id -un)'s that nobody else can write" >&2
  exit 1
fi
# The program beside the job's link, or the one the Debian package installs.
if [ -e "$bin/weekrun" ]; then program=weekrun; else program=/usr/bin/weekrun; fi
ln -sf "$program" "$bin/$job"
ln -sf "$state/$job.DAT" "$bin/$job.DAT"
[ -e "$bin/$job.DAT.lock" ] || [ -L "$bin/$job.DAT.lock" ] || (umask 077 && : > "$bin/$job.DAT.lock")
