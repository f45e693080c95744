#!/bin/sh
# For a read-only /usr: run once as root, while /usr is writable, for each job.
# The job is a link of weekrun; its data file is a root-made link into
# /var/lib/weekrun, which stays writable.
#   sh setup.sh weekrun-scan [BIN_DIR [STATE_DIR]]
set -eu
job=$1
bin=${2:-/usr/local/bin}
state=${3:-/var/lib/weekrun}
mkdir -p "$state"
ln -sf weekrun "$bin/$job"
ln -sf "$state/$job.DAT" "$bin/$job.DAT"
