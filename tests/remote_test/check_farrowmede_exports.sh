#!/bin/sh
# Fails unless libfarrowmede.so exports exactly its sixteen fm entry points.
# Usage: check_farrowmede_exports.sh LIBRARY
set -eu
wanted=$(printf '%s\n' fmConnect fmDisconnect fmGetFirstDeviceName fmGetNextDeviceName fmGetFirstRegisterName \
  fmGetNextRegisterName fmGetRegAsString fmGetRegAsDouble fmSetRegFromString fmSetRegNVFromString \
  fmSetRegFromDouble fmSetRegNVFromDouble fmLogRegStart fmLogRegStop fmGetRegFromLogAsString \
  fmGetRegFromLogAsDouble | sort)
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | sort)
if [ "$actual" != "$wanted" ]; then
  echo "exported symbols differ:"
  printf '%s\n' "$wanted" > /tmp/fm-exports-wanted.$$
  printf '%s\n' "$actual" | diff /tmp/fm-exports-wanted.$$ - || true
  rm -f /tmp/fm-exports-wanted.$$
  exit 1
fi
echo "exactly the $(printf '%s\n' "$actual" | wc -l) entry points are exported"
