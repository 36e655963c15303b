#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a folder above it. The layers, bottom up:
#   host < card < gf1 < wav < config < playlist < ui < effects < panel < playback
#        < list_editor < core
# A folder may include its own headers and those of any folder below it. joiner (Twine)
# stands apart and may include only wav and host. A folder missing from this list fails
# too, so that a new subsystem is given its place before it grows.
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
layers=(host card gf1 wav config playlist ui effects panel playback list_editor core)

top=$(dirname "$src")

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

# May folder $1 include folder $2?
allowed() {
  local from=$1 to=$2
  [[ $from == "$to" ]] && return 0
  if [[ $from == joiner ]]; then
    [[ $to == wav || $to == host ]]
    return
  fi
  [[ -n ${rank[$from]+set} && -n ${rank[$to]+set} ]] && ((rank[$to] < rank[$from]))
}

failures=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [[ -z ${rank[$folder]+set} && $folder != joiner ]]; then
    echo "src/$folder: not in the layering of scripts/check_layers.sh"
    failures=$((failures + 1))
    continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    if ! allowed "$folder" "$target"; then
      echo "${file#"$top"/}:$line: $folder includes $target (${text#*include })," \
        "which is not below it"
      failures=$((failures + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$dir" \
             --include='*.h' --include='*.cpp' || true)
done

if ((failures > 0)); then
  echo "check_layers: $failures break(s) of the layering"
  exit 1
fi
echo "check_layers: every folder includes only its own and lower layers"
