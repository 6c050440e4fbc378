#!/bin/bash
# Starts Quovix from the ports folder of a handheld that runs PortMaster:
# the manager's control.txt tells the processor ($DEVICE_ARCH), the folder
# the ports live in ($directory), the gamepad's SDL mapping and how to start
# its gamepad-to-keyboard mapper ($GPTOKEYB). The 320x240 picture is scaled
# by the largest whole number that fits the screen, with crisp pixels. A
# termination signal is handed to the game, and the mapper is stopped after
# it. The game's exit status is the launcher's.
unset CDPATH
XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}

for controlfolder in /opt/system/Tools/PortMaster /opt/tools/PortMaster "$XDG_DATA_HOME/PortMaster" \
                     /roms/ports/PortMaster; do
  [ -d "$controlfolder/" ] && break
done
if [ ! -f "$controlfolder/control.txt" ]; then
  echo "Quovix: PortMaster's control.txt was not found (last looked in $controlfolder)" >&2
  exit 1
fi
# shellcheck disable=SC1091
source "$controlfolder/control.txt"
# The 32-bit build runs with the firmware's 32-bit libraries, which its mod
# file sets up when asked.
[ "$DEVICE_ARCH" = armhf ] && export PORT_32BIT="Y"
# shellcheck disable=SC1090
[ -f "$controlfolder/mod_$CFW_NAME.txt" ] && source "$controlfolder/mod_$CFW_NAME.txt"
get_controls

# The port's folder, where the manager installs it; else beside this script
# (followed through links), as when it is started from an unpacked copy.
GAMEDIR=/$directory/ports/quovix
if [ ! -d "$GAMEDIR" ]; then
  here=$(readlink -f -- "$0") && GAMEDIR=$(dirname -- "$here")/quovix
fi
cd -P -- "$GAMEDIR" || exit 1
> "$GAMEDIR/log.txt" && exec > >(tee "$GAMEDIR/log.txt") 2>&1

case $DEVICE_ARCH in
  aarch64 | armhf) program=quovix.$DEVICE_ARCH ;;
  *) echo "Quovix: no build for a $DEVICE_ARCH processor in $GAMEDIR"; exit 1 ;;
esac

# The screen's size, from the manager when it tells, else from the
# framebuffer.
width=${DISPLAY_WIDTH:-}
height=${DISPLAY_HEIGHT:-}
if [ -z "$width" ] || [ -z "$height" ]; then
  size=$(cat /sys/class/graphics/fb0/virtual_size 2>/dev/null)
  width=${size%,*}
  height=${size#*,}
fi
scale=1
if [[ $width =~ ^[0-9]+$ && $height =~ ^[0-9]+$ ]]; then
  scale=$((width / 320 < height / 240 ? width / 320 : height / 240))
  [ "$scale" -ge 1 ] || scale=1
fi
export SDL12COMPAT_SCALE_METHOD=nearest
export SDL12COMPAT_WINDOW_SCALING=$scale

# The port's own SDL 1.2 libraries; the device's SDL2 and C library serve
# the rest.
export LD_LIBRARY_PATH="$GAMEDIR/libs.$DEVICE_ARCH${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"

# A termination signal (the firmware's menu, a closed terminal, Ctrl+C) is
# handed to the game as the quit request it ends in order on, TERM: a game
# started in the background ignores INT. The mapper is stopped once the
# game has ended, as after a normal end.
game_pid=
ended_by=
for signal in TERM INT HUP; do
  # shellcheck disable=SC2064
  trap "ended_by=$signal; [ -n \"\$game_pid\" ] && kill -TERM \"\$game_pid\" 2>/dev/null" "$signal"
done

# The mapper turns the buttons into the keys of quovix.gptk; its quit
# combination ends the game by name.
mapper_pid=
if [ -n "$GPTOKEYB" ]; then
  $GPTOKEYB "$program" -c "./quovix.gptk" &
  mapper_pid=$!
else
  echo "Quovix: control.txt names no mapper (\$GPTOKEYB): the buttons send nothing"
fi
# (Older managers lack these two.)
command -v pm_platform_helper >/dev/null && pm_platform_helper "$GAMEDIR/$program"

# In the background, so that a signal reaches the trap above at once; wait
# is interrupted by the trap and taken up again until the game has ended.
status=0
if [ -z "$ended_by" ]; then
  "./$program" &
  game_pid=$!
  while true; do
    wait "$game_pid"
    status=$?
    kill -0 "$game_pid" 2>/dev/null || break
  done
fi

if [ -n "$mapper_pid" ]; then
  kill "$mapper_pid" 2>/dev/null
  wait "$mapper_pid" 2>/dev/null
fi
command -v pm_finish >/dev/null && pm_finish
if [ -n "$ended_by" ]; then
  echo "Quovix: ended by SIG$ended_by; the game's status was $status"
fi
exit "$status"
