#!/bin/bash
# debian_root_lock_test.sh SOURCE_DIR: two checkouts that ask for one
# Debian root at once get the same root, made once, one after the other,
# and the first making says so with the root's size. debootstrap and chroot
# are stand-ins that take their time and note when two overlap.
set -u
if [ "$(id -u)" != 0 ]; then
  echo "skipped: making a root needs root"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/bin"
cat >"$dir/bin/debootstrap" <<'STUB'
#!/bin/sh
# debootstrap ... SUITE TARGET MIRROR: a root with what scripts/debian/root.sh looks for.
target=$(printf '%s\n' "$@" | tail -n 2 | head -n 1)
if ! mkdir "$STUBS/making" 2>/dev/null; then echo overlap >>"$STUBS/overlaps"; fi
# Until the test lets it go (20 s at most): the other run meets the lock held.
for _ in $(seq 400); do [ -e "$STUBS/go" ] && break; sleep 0.05; done
mkdir -p "$target/usr/bin" "$target/lib/aarch64-linux-gnu"
touch "$target/usr/bin/cmake" "$target/usr/bin/dh" "$target/lib/aarch64-linux-gnu/libc.so.6"
chmod +x "$target/usr/bin/cmake" "$target/usr/bin/dh"
echo made >>"$STUBS/made"
rmdir "$STUBS/making"
STUB
chmod +x "$dir/bin/debootstrap"
export PATH="$dir/bin:$PATH" STUBS=$dir WEEKRUN_ROOTS=$dir/roots
export WEEKRUN_DEBIAN_MIRROR=http://mirror.invalid/debian
status=0
fail() { echo "FAILED: $*"; status=1; }
# Within a bound, until `file` holds `text`.
await() {
  for _ in $(seq 400); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}
bash "$1/scripts/debian/root.sh" bullseye >"$dir/one" 2>"$dir/one.err" &
# The first says it is making the root before it does, at once.
await "$dir/one.err" "^making a Debian bullseye root" || fail "no notice before the making"
bash "$1/scripts/debian/root.sh" bullseye >"$dir/two" 2>"$dir/two.err" &
# The second says at once that it waits, and for whom.
await "$dir/two.err" "^waiting for the lock on $dir/roots" || fail "no notice of the wait"
[ -e "$dir/made" ] && fail "the root was made before the test let it go"
touch "$dir/go"
wait
[ "$(cat "$dir/one")" = "$dir/roots/bullseye-2" ] || fail "first got '$(cat "$dir/one")'"
[ "$(cat "$dir/two")" = "$dir/roots/bullseye-2" ] || fail "second got '$(cat "$dir/two")'"
[ "$(wc -l <"$dir/made")" = 1 ] || fail "made $(wc -l <"$dir/made") times"
[ ! -e "$dir/overlaps" ] || fail "two makings overlapped"
notes=$(cat "$dir/one.err" "$dir/two.err")
grep -q "^waiting for the lock on $dir/roots, held by process [0-9]* (" <<<"$notes" ||
  echo "note: the system named no holder of the lock: $notes"
grep -q "^making a Debian bullseye root in $dir/roots/bullseye-2 " <<<"$notes" ||
  fail "no notice of the making: $notes"
grep -q "^made the Debian bullseye root: [0-9.]*[KMG]\?$" <<<"$notes" ||
  fail "no size of the root: $notes"
[ $status = 0 ] && echo "one root, made once, for two at once"
exit $status
