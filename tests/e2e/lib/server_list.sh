# A test's server list and what a launcher shows of it.

# One server, its gate on loopback:   e2e_server_item GROUP NAME PORT
e2e_server_item() {
  cat <<XML
    <TServerItem>
      <GroupName>$1</GroupName>
      <DisplayName>$2</DisplayName>
      <Host>127.0.0.1</Host>
      <Port>$3</Port>
    </TServerItem>
XML
}

# The two servers of the tests' lists are in the tree of STATE, and a second start (its
# exit code SECOND_RC, its state log SECOND) ended at once and left the first running
# (FIRST_ALIVE 1). Says what is wrong; returns 1 then.
#   e2e_check_two_servers_and_second_start STATE SECOND FIRST_ALIVE SECOND_RC
e2e_check_two_servers_and_second_start() {
  local state=$1 second=$2 first_alive=$3 second_rc=$4 fail=0
  grep -qx 'servers 1' "$state" || { echo "no server list in place"; fail=1; }
  grep -qx 'tree 电信区 / 电信一区' "$state" || { echo "first server missing from the tree"; fail=1; }
  grep -qx 'tree 网通区 / 网通一区' "$state" || { echo "second server missing from the tree"; fail=1; }
  [ "$first_alive" = 1 ] || { echo "the first launcher did not outlive the second start"; fail=1; }
  [ "$second_rc" = 0 ] || { echo "the second start ended with $second_rc"; fail=1; }
  [ ! -s "$second" ] || { echo "the second start did work of its own:"; cat "$second"; fail=1; }
  return $fail
}

# Waits until the launcher PID has ended its start-up chain (or ended), at most TENTHS
# tenths of a second.   e2e_wait_startup_ended STATE PID TENTHS
e2e_wait_startup_ended() {
  local state=$1 pid=$2 tenths=$3 _
  for _ in $(seq 1 "$tenths"); do
    grep -q '^startup ended' "$state" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
}
