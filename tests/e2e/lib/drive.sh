#!/usr/bin/env bash
# Drives the launcher from outside as a player would, with real X input (xdotool), and
# finds things through the launcher's state log (BREVLIN_STATE_LOG; the lines are listed
# in tools/launcher/state_log.h). Every wait looks at observable state and has a deadline.
#
# Source it, then:
#   drive_xvfb_start LOGDIR       a display of its own (Xvfb picks a free number); sets DISPLAY
#   drive_stop                    ends that display
#   DRIVE_STATE=file              the state log the launcher writes
#   DRIVE_PID=pid                 (optional) the launcher: a wait fails at once when it ended
#   drive_mark                    later waits look only at lines written from now on
#   drive_wait REGEX [SECONDS]    waits for such a line (after the mark) and prints it
#   drive_rect REGEX              "x y w h" of the last such line (after the mark)
#   drive_click_control CLASS     clicks a button/tree/combobox of the main window
#   drive_click_node "G / S"      clicks a server node of the tree
#   drive_click_field ROLE NAME   clicks a field or button of the dialog's last showing (NAME:
#                                 its order or name)
#   drive_click_at X Y            clicks a screen point and gives the window there the keys
#   drive_focus_window ROLE       gives the keys to a shown window (to answer by key)
#   drive_type TEXT               types TEXT with key events
#   drive_key KEY...              presses keys (xdotool names: Return, Tab, Escape, ...)
#   drive_wait_file FILE REGEX [SECONDS]   the same wait on another file (a client's output)
# A failed wait prints what the state log holds and returns 1.

DRIVE_STATE=${DRIVE_STATE:-}
DRIVE_PID=${DRIVE_PID:-}
DRIVE_MARK=0
DRIVE_TIMEOUT=${DRIVE_TIMEOUT:-60}
DRIVE_XVFB_PID=
# The driver hands the keyboard focus to a window right before it clicks there: the
# launcher's host lets a press through that comes just after its window got the focus.

drive_have_tools() { command -v Xvfb >/dev/null && command -v xdotool >/dev/null; }

drive_xvfb_start() {
  local logdir=$1 display
  # Xvfb writes the display number it took to the pipe, so parallel runs never collide.
  exec {DRIVE_XVFB_FD}<> <(:)
  Xvfb -displayfd "$DRIVE_XVFB_FD" -screen 0 1024x768x24 -nolisten tcp >"$logdir/xvfb.log" 2>&1 &
  DRIVE_XVFB_PID=$!
  if ! read -r -t 30 display <&"$DRIVE_XVFB_FD"; then
    echo "Xvfb did not start" >&2
    cat "$logdir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=:$display
}

drive_stop() {
  if [[ -n "$DRIVE_XVFB_PID" ]]; then
    kill "$DRIVE_XVFB_PID" 2>/dev/null || true
    wait "$DRIVE_XVFB_PID" 2>/dev/null || true
    DRIVE_XVFB_PID=
  fi
}

drive_mark() { DRIVE_MARK=$(wc -l <"$DRIVE_STATE" 2>/dev/null || echo 0); }

drive_fail() {
  echo "drive: $*" >&2
  echo "--- state log:" >&2
  cat "$DRIVE_STATE" >&2 2>/dev/null || true
  return 1
}

# Lines written after the mark.
drive_since_mark() { tail -n +"$((DRIVE_MARK + 1))" "$DRIVE_STATE" 2>/dev/null; }

drive_wait_file() {
  local file=$1 regex=$2 seconds=${3:-$DRIVE_TIMEOUT} line deadline
  deadline=$((SECONDS + seconds))
  while :; do
    line=$(grep -E -m1 -- "$regex" "$file" 2>/dev/null) && {
      printf '%s\n' "$line"
      return 0
    }
    ((SECONDS < deadline)) || {
      drive_fail "no line /$regex/ in $file within ${seconds}s"
      return 1
    }
    sleep 0.05
  done
}

drive_wait() {
  local regex=$1 seconds=${2:-$DRIVE_TIMEOUT} line deadline
  deadline=$((SECONDS + seconds))
  while :; do
    line=$(drive_since_mark | grep -E -m1 -- "$regex") && {
      printf '%s\n' "$line"
      return 0
    }
    if [[ -n "$DRIVE_PID" ]] && ! kill -0 "$DRIVE_PID" 2>/dev/null; then
      drive_fail "the launcher ended while waiting for /$regex/"
      return 1
    fi
    ((SECONDS < deadline)) || {
      drive_fail "no state line /$regex/ within ${seconds}s"
      return 1
    }
    sleep 0.05
  done
}

drive_rect() {
  local line
  line=$(drive_since_mark | grep -E -- "$1" | tail -1)
  [[ -n "$line" ]] || {
    drive_fail "no state line /$1/"
    return 1
  }
  awk '{ print $(NF-3), $(NF-2), $(NF-1), $NF }' <<<"$line"
}

# The window under the pointer, once the X server has it mapped there.
drive_window_under_pointer() {
  local x=$1 y=$2 deadline=$((SECONDS + DRIVE_TIMEOUT)) X Y WINDOW SCREEN
  while :; do
    eval "$(xdotool getmouselocation --shell 2>/dev/null)"
    if [[ "${X:-}" == "$x" && "${Y:-}" == "$y" && -n "${WINDOW:-}" ]] &&
      xwininfo -id "$WINDOW" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      printf '%s\n' "$WINDOW"
      return 0
    fi
    ((SECONDS < deadline)) || {
      drive_fail "no window under the pointer at $x,$y"
      return 1
    }
    sleep 0.05
    xdotool mousemove "$x" "$y"
  done
}

# Moves the pointer to a screen point and gives the window there the keyboard.
drive_point_at() {
  local x=$1 y=$2 window
  xdotool mousemove "$x" "$y"
  window=$(drive_window_under_pointer "$x" "$y") || return 1
  # No window manager: the keys go where the focus is set, so the pointed window gets it.
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}

drive_click_at() {
  drive_point_at "$1" "$2" || return 1
  xdotool click 1
}

# Gives the keyboard to the window the last "window ROLE shown" placed.
drive_focus_window() {
  local rect x y w h
  rect=$(drive_rect_any "^window $1 shown ") || return 1
  read -r x y w h <<<"$rect"
  drive_point_at $((x + w / 2)) $((y + h / 2))
}

drive_click_rect() {
  local x=$1 y=$2 w=$3 h=$4
  drive_click_at $((x + w / 2)) $((y + h / 2))
}

drive_click_control() {
  local rect
  rect=$(drive_rect_any "^control $1 ") || return 1
  # shellcheck disable=SC2086
  drive_click_rect $rect
}

drive_click_node() {
  local rect
  rect=$(drive_rect_any "^node $1 [0-9-]+ [0-9-]+ [0-9]+ [0-9]+\$") || return 1
  # shellcheck disable=SC2086
  drive_click_rect $rect
}

drive_click_field() {
  local rect
  rect=$(drive_field_rect "$1" "$2") || return 1
  # shellcheck disable=SC2086
  drive_click_rect $rect
}

# A field as the last showing of its dialog placed it.
drive_field_rect() {
  local role=$1 name=$2 line
  line=$(awk -v role="$role" -v name="$name" '
    $1 == "window" && $2 == role && $3 == "shown" { found = "" }
    $1 == "field" && $2 == role && $3 == name { found = $0 }
    END { print found }' "$DRIVE_STATE")
  [[ -n "$line" ]] || {
    drive_fail "no field $name of $role"
    return 1
  }
  awk '{ print $(NF-3), $(NF-2), $(NF-1), $NF }' <<<"$line"
}

# The last such line anywhere in the log (controls and nodes are written once per show).
drive_rect_any() {
  local mark=$DRIVE_MARK rect
  DRIVE_MARK=0
  rect=$(drive_rect "$1")
  local rc=$?
  DRIVE_MARK=$mark
  [[ $rc -eq 0 ]] && printf '%s\n' "$rect"
  return $rc
}

drive_type() { xdotool type --delay 20 -- "$1"; }

drive_key() { xdotool key --delay 30 "$@"; }
