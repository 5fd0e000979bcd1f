# Sourced by the demo scripts: results shown with the meaning of a result code as
# the generated member help gives it (vestractl --help MEMBER, and the access
# check's codes from vestractl --members-md). Needs $bin (the build's bin folder).

# meaning MEMBER CODE: the meaning of CODE, or nothing when the help has none.
meaning() {
  { "$bin/vestractl" --help "$1"; "$bin/vestractl" --members-md; } 2>/dev/null |
    sed -n "s/^[ -]*$2 \(.*\)$/\1/p" | head -n 1
}

# explained MEMBER RESULT: the result, a negative code followed by its meaning.
explained() {
  local member=$1 result=$2 why
  if [[ $result =~ ^-[0-9]+$ ]]; then
    why=$(meaning "$member" "$result")
    printf '%s (%s)\n' "$result" "${why:-no meaning in the member help}"
  else
    printf '%s\n' "$result"
  fi
}
