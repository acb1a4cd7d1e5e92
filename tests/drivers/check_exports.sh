#!/bin/sh
# Fails unless the library exports exactly the Ucan entry points of its driver,
# and nothing else: nineteen for corvane, slcan and sockcan, those and ten more for halvend.
# Usage: check_exports.sh LIBRARY corvane|slcan|sockcan|halvend
set -eu
expected="UcanDeinitCan UcanDeinitHardware UcanDeinitHwConnectControl UcanGetHardwareInfo
UcanGetHardwareInfoEx UcanGetStatus UcanGetVersion UcanInitCan UcanInitHardware UcanInitHwConnectControl
UcanReadCanMsg UcanReadEeprom UcanResetCan UcanSetAcceptance UcanSetBaudrate UcanSetProcessMode
UcanTriggerProcess UcanWriteCanMsg UcanWriteEeprom"
case "$2" in
  corvane|slcan|sockcan) ;;
  halvend) expected="$expected UcanInitCanEx2 UcanDeinitCanEx UcanGetStatusEx UcanReadCanMsgEx UcanWriteCanMsgEx
UcanGetHardwareInfoEx2 UcanResetCanEx UcanSetAcceptanceEx UcanSetBaudrateEx UcanSetTxTimeout" ;;
  *) echo "unknown driver $2"; exit 2 ;;
esac
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | sort)
wanted=$(printf '%s\n' $expected | sort)
if [ "$actual" != "$wanted" ]; then
  echo "exported symbols differ:"
  printf '%s\n' "$wanted" > /tmp/exports-wanted.$$
  printf '%s\n' "$actual" | diff /tmp/exports-wanted.$$ - || true
  rm -f /tmp/exports-wanted.$$
  exit 1
fi
echo "exactly the $(printf '%s\n' "$actual" | wc -l) entry points are exported"
