#!/bin/bash
# Starts Quovix from its port folder on an ARM Linux handheld running SDL2:
# picks the game for the device's processor, scales the 320x240 picture to
# fit the screen with crisp pixels, turns the gamepad into the game's keys
# through the device's gamepad-to-keyboard mapper (when it has one), runs
# the game from its folder so that ./medias/ is found, and stops the mapper
# when the game ends. The game's exit status is the launcher's.
here=$(cd "$(dirname "$0")" && pwd)
game_dir=$here/quovix

# The device's processor: 64-bit ARM, or 32-bit ARM with hard float. A 64-bit
# kernel can run a 32-bit system, so the C library's loader decides.
arch=$(uname -m)
case $arch in
  aarch64 | arm64)
    if [ ! -e /lib/ld-linux-aarch64.so.1 ] && [ -e /lib/ld-linux-armhf.so.3 ]; then
      arch=armhf
    else
      arch=aarch64
    fi ;;
  armv7* | armv8* | armhf) arch=armhf ;;
  *) echo "Quovix: no build for a $arch processor in $game_dir" >&2; exit 1 ;;
esac
program=quovix.$arch

# The screen's size, from the port system when it tells, else from the
# framebuffer; the picture is scaled by the largest whole number that fits.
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

# The SDL 1.2 libraries the port brings, before the device's own.
export LD_LIBRARY_PATH="$game_dir/libs.$arch${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

# The mapper: on PATH, else where the port systems keep it.
mapper=$(command -v gptokeyb 2>/dev/null)
for folder in /opt/system/Tools/PortMaster /opt/tools/PortMaster /roms/ports/PortMaster \
              /storage/roms/ports/PortMaster "${XDG_DATA_HOME:-$HOME/.local/share}/PortMaster"; do
  [ -n "$mapper" ] && break
  [ -x "$folder/gptokeyb" ] && mapper=$folder/gptokeyb
done

cd "$game_dir" || exit 1
mapper_pid=
if [ -n "$mapper" ]; then
  # -1 names the game, so the mapper's quit combination can end it.
  "$mapper" -1 "$program" -c "$game_dir/quovix.gptk" &
  mapper_pid=$!
fi

"./$program"
status=$?

if [ -n "$mapper_pid" ]; then
  kill "$mapper_pid" 2>/dev/null
  wait "$mapper_pid" 2>/dev/null
fi
exit $status
