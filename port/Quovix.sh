#!/bin/bash

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}

if [ -d "/opt/system/Tools/PortMaster/" ]; then
  controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
  controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
  controlfolder="$XDG_DATA_HOME/PortMaster"
else
  controlfolder="/roms/ports/PortMaster"
fi

source "$controlfolder/control.txt"
# quovix.armhf, on a 32-bit firmware, needs the 32-bit libraries its mod file
# sets up when asked.
[ "$DEVICE_ARCH" = armhf ] && export PORT_32BIT="Y"
[ -f "${controlfolder}/mod_${CFW_NAME}.txt" ] && source "${controlfolder}/mod_${CFW_NAME}.txt"
get_controls

GAMEDIR="/$directory/ports/quovix"
cd "$GAMEDIR"
> "$GAMEDIR/log.txt" && exec > >(tee "$GAMEDIR/log.txt") 2>&1

$ESUDO chmod +x "$GAMEDIR/quovix.${DEVICE_ARCH}"
export LD_LIBRARY_PATH="$GAMEDIR/libs.${DEVICE_ARCH}:$LD_LIBRARY_PATH"
# The game never opens the gamepad (the mapper sends it keys), and a whole
# controller database in the environment, as some control.txt leave there,
# is too long for any program to start with.
unset SDL_GAMECONTROLLERCONFIG
$GPTOKEYB "quovix.${DEVICE_ARCH}" -c "./quovix.gptk" &
pm_platform_helper "$GAMEDIR/quovix.${DEVICE_ARCH}"
# The game fills the screen itself: its picture at the largest whole multiple
# of 320x240 that fits, centred on black, with crisp pixels.
./quovix.${DEVICE_ARCH} --fullscreen

pm_finish
