#!/usr/bin/env bash
# Waits, saying so, while another package manager holds one of the package
# locks (by fcntl, as apt and dpkg take them, or by flock), for at most
# WEEKRUN_LOCK_WAIT seconds (default 600).
set -euo pipefail
# WEEKRUN_PACKAGE_LOCKS names other files, for the test of this wait.
read -r -a locks <<<"${WEEKRUN_PACKAGE_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock \
/var/lib/apt/lists/lock /var/cache/apt/archives/lock}"
held() {
  python3 - "${locks[@]}" <<'PY'
import fcntl, os, sys
for name in sys.argv[1:]:
    try:
        fd = os.open(name, os.O_RDWR)
    except OSError:
        continue
    try:
        fcntl.flock(fd, fcntl.LOCK_SH | fcntl.LOCK_NB)
        fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB)
    except OSError:
        print(name)
        sys.exit(0)
    finally:
        os.close(fd)
sys.exit(1)
PY
}
limit=${WEEKRUN_LOCK_WAIT:-600}
waited=0
while holder=$(held); do
  if [ "$waited" -eq 0 ]; then
    echo "waiting for another package manager to let go of $holder (at most $limit s)"
  fi
  if [ "$waited" -ge "$limit" ]; then
    echo "gave up after $limit s: $holder is still held" >&2
    exit 1
  fi
  sleep 1
  waited=$((waited + 1))
done
[ "$waited" -eq 0 ] || echo "the package locks are free after $waited s"
