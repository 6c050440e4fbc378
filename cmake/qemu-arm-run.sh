#!/bin/sh
# Runs an ARM program (32- or 64-bit) on this machine under qemu-user, with
# the target's libraries taken from a sysroot:
#   qemu-arm-run.sh --qemu QEMU --cpu CPU --sysroot DIR PROGRAM [ARGS...]
# The program is shown this script as its own path (argv[0]). A program that
# runs itself again (GoogleTest's death tests re-execute theirs) so comes
# back here, without --qemu, and the same program is run again under the
# same emulator from what the first call left in the environment.
# QUOVIX_ARM_CPU, when set, overrides the emulated processor (e.g. "max" for
# the newest).
set -e
if [ "$1" = "--qemu" ] && [ "$3" = "--cpu" ] && [ "$5" = "--sysroot" ] && [ $# -ge 7 ]; then
  QUOVIX_ARM_QEMU=$2
  QUOVIX_ARM_QEMU_CPU=$4
  QUOVIX_ARM_SYSROOT_DIR=$6
  QUOVIX_ARM_PROGRAM=$7
  export QUOVIX_ARM_QEMU QUOVIX_ARM_QEMU_CPU QUOVIX_ARM_SYSROOT_DIR QUOVIX_ARM_PROGRAM
  shift 7
elif [ -z "${QUOVIX_ARM_PROGRAM:-}" ]; then
  echo "usage: $0 --qemu QEMU --cpu CPU --sysroot DIR PROGRAM [ARGS...]" >&2
  exit 2
fi
exec "$QUOVIX_ARM_QEMU" -L "$QUOVIX_ARM_SYSROOT_DIR" -cpu "${QUOVIX_ARM_CPU:-$QUOVIX_ARM_QEMU_CPU}" \
  -0 "$0" "$QUOVIX_ARM_PROGRAM" "$@"
