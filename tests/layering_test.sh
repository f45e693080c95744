#!/bin/sh
# layering_test.sh SOURCE_DIR: each folder includes only from itself and the
# layers below it. common/ is the bottom; conditions/ are pure rules on
# common/ alone; platform/ is the operating system (and the DOS runtime under
# it); record/ and launch/ build on the platform; driver/ is the top.
set -eu
cd "$1"
allowed() {
  case $1 in
    common) echo "common" ;;
    conditions) echo "common conditions" ;;
    dos) echo "dos" ;;
    platform) echo "common platform dos" ;;
    record) echo "common platform record" ;;
    launch) echo "common platform launch" ;;
    driver) echo "common platform record conditions launch driver" ;;
  esac
}
status=0
for folder in common conditions dos platform record launch driver; do
  # Its subfolders (platform/linux/) are of its layer.
  for file in $(find "$folder" -name '*.h' -o -name '*.cc' | sort); do
    # Every quoted include names its folder first.
    for used in $(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)/.*|\1|p' "$file"); do
      case " $(allowed "$folder") " in
        *" $used "*) ;;
        *)
          echo "$file includes from $used/, which $folder/ may not use"
          status=1
          ;;
      esac
    done
    if grep -Eq '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]*"' "$file"; then
      echo "$file includes a header without its folder"
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "every folder includes only from the layers below it"
exit $status
