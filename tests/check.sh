# Shared by the end-to-end scripts: check NAME WANT STATUS COMMAND... runs COMMAND and
# records a failure (fail=1, with what it wrote) unless it writes exactly WANT
# (standard output and error together) and exits with STATUS. A script sets fail=0
# before and exits with it.
check() {
  local name=$1 want=$2 status=$3 got rc
  shift 3
  got=$("$@" 2>&1); rc=$?
  if [ "$got" != "$want" ] || [ "$rc" -ne "$status" ]; then
    printf 'FAIL: %s: status %s\n--- got\n%s\n--- wanted\n%s\n' "$name" "$rc" "$got" "$want"
    fail=1
  fi
}
