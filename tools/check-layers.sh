#!/usr/bin/env bash
# The game's folders in layers: every file under src/ includes only headers of
# its own folder or of the folders below it (src/CMakeLists.txt says what each
# folder holds). Lists every include that goes against the order, one a line:
#   file:line: from -> to (the included header)
# and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# From the bottom up. A folder inside another (shell/screens) is a layer of its
# own when it is named here, and the longest name that fits a path wins.
order=(platform foundation player services levelgen core shell shell/screens content app studio main)

declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done

# The layer of a path under src/ ("core/Ball.cpp" -> core), or nothing.
layer_of() {
  local path=$1 best=""
  for name in "${order[@]}"; do
    if [[ $path == "$name"/* && ${#name} -gt ${#best} ]]; then best=$name; fi
  done
  printf '%s' "$best"
}

status=0
count=0
while IFS= read -r file; do
  rel=${file#src/}
  from=$(layer_of "$rel")
  if [[ -z $from ]]; then
    echo "$file: in no layer (add its folder to tools/check-layers.sh and src/CMakeLists.txt)"
    status=1
    continue
  fi
  while IFS=: read -r line header; do
    to=$(layer_of "$header")
    [[ -z $to ]] && continue  # a generated header or one of the standard library's
    if ((rank[$to] > rank[$from])); then
      echo "$file:$line: $from -> $to ($header)"
      count=$((count + 1))
      status=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
    sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/' || true)
done < <(find src -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) | sort)

if ((status == 0)); then
  echo "check-layers: every include follows the order ${order[*]}"
else
  echo "check-layers: $count includes against the order ${order[*]}"
fi
exit $status
