#!/usr/bin/env bash
# readme-commands.sh SOURCE_DIR BUILD_DIR: runs every command the README shows
# that needs no display, as a reader types it after the set-up commands, in a
# fresh folder of its own (its own data folders; the servers on free ports).
# Commands that open a window, build or run the whole suite are named and
# skipped; a command line the script cannot place fails the test.
set -uo pipefail
src="$(cd "$1" && pwd)"
bin="$(cd "$2" && pwd)"
work="$(mktemp -d)"
servers=()
cleanup() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/xdg" ZQ_DATA_DIR="$work/data"
unset ZQ_BACKEND ZQ_ROOMS ZQ_BACKEND_CA
mkdir -p "$HOME" "$XDG_DATA_HOME"
cd "$work"

# Two free neighbouring ports for the README's 8427 and 8428.
port=""
for _ in $(seq 50); do
  p=$(( 20000 + RANDOM % 40000 ))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null && ! (exec 3<>"/dev/tcp/127.0.0.1/$((p + 1))") 2>/dev/null; then
    port=$p; break
  fi
done
[ -n "$port" ] || { echo "no free port"; exit 1; }

# What the README's commands name as the reader's own files.
cp "$src/content/data/chart_campania_02.json" FILE.json
printf '[{"itemId": "gems50", "itemClass": "gems", "customData": {"key": "50"}}]\n' > prizes.json
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
  -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" -keyout key.pem -out cert.pem > /dev/null 2>&1 \
  || { echo "openssl cannot make a certificate"; exit 1; }

failures=0
tls=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }

# The README's commands: indented lines of its code blocks, continuations joined.
mapfile -t lines < <(awk '
  /^    [^ ]/ || (/^    / && cont) {
    line = substr($0, 5)
    if (cont) { sub(/^ +/, "", line); buf = buf " " line } else buf = line
    if (buf ~ /\\$/) { sub(/\\$/, "", buf); cont = 1; next }
    cont = 0; print buf; next
  }
  { cont = 0 }' "$src/README.md")

wait_listening() {  # file: the server printed where it listens
  for _ in $(seq 100); do
    grep -q "room service on" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

for raw in "${lines[@]}"; do
  cmd="${raw%%#*}"                       # the comment after the command
  cmd="$(echo "$cmd" | sed -e 's/[[:space:]]*$//')"
  [ -z "$cmd" ] && continue
  case "$cmd" in
    ./test*) echo "skip (the whole suite): $cmd"; continue ;;
    *./play*) echo "skip (opens a window): $cmd"; continue ;;
    *--demo*) echo "skip (opens a window): $cmd"; continue ;;
    scripts/build.sh*|ctest*|build/fuzz/*) echo "skip (./test runs it): $cmd"; continue ;;
    scripts/tour.sh*) echo "skip (the test app.window_tour runs it): $cmd"; continue ;;
    *postgresql://*|*"host=/run/postgresql"*|*tls://10.0.0.*)
      echo "skip (a PostgreSQL database and hosts of the operator's own; the PgServers tests run them): $cmd"; continue ;;
  esac
  run="$cmd"
  run="${run//8428/$((port + 1))}"
  run="${run//8427/$port}"
  run="${run//HOST/127.0.0.1}"
  run="${run//\/tmp\/online/$work/online}"
  run="${run// \[USES\]/}"
  run="$(echo "$run" | sed -e "s#\(^\|[ =]\)build/release/#\1$bin/#g" \
                            -e "s#\(^\|[ =]\)zunquenzo-server#\1$bin/zunquenzo-server#" \
                            -e "s#\(^\|[ =]\)zunquenzo #\1$bin/zunquenzo #")"
  case "$run" in
    */zunquenzo-server\ seed-catalogue*|*/zunquenzo-server\ grant*)
      ;;
    */zunquenzo-server*)
      # A server: started, waited for, left running for the commands after it.
      for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
      servers=()
      case "$run" in *--port*) ;; *) run="$run --port $port" ;; esac
      case "$run" in *--cert*) tls=1 ;; *) tls=0 ;; esac
      echo "serve: $cmd"
      log="$work/server-${#servers[@]}-$RANDOM.out"
      (eval "exec $run") > "$log" 2>&1 &
      servers+=($!)
      if ! wait_listening "$log"; then fail "$cmd (the server did not start)"; cat "$log"; fi
      continue ;;
    */zunquenzo\ *)
      # The game: a window would open; headless it takes the same options.
      case "$run" in *--help*|*--headless*) ;; *) run="$run --headless --frames 60" ;; esac ;;
    */zq_tests*) ;;
    *) fail "$cmd (the README shows a command this test cannot place: teach tests/support/readme-commands.sh)"; continue ;;
  esac
  case "$run" in
    */zunquenzo-server\ grant*)
      # The account the grant names, registered through the running server.
      email="$(echo "$run" | awk '{for (i = 1; i <= NF; i++) if ($i == "grant") print $(i + 1)}')"
      body="{\"email\": \"$email\", \"password\": \"readme-password\"}"
      request="$(printf 'POST /v1/register HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' "${#body}" "$body")"
      if [ "$tls" = 1 ]; then
        answer="$(printf '%s' "$request" | timeout 10 openssl s_client -quiet -connect "127.0.0.1:$port" 2>/dev/null)"
      else
        answer="$( (exec 3<>"/dev/tcp/127.0.0.1/$port" && printf '%s' "$request" >&3 && timeout 10 cat <&3) 2>/dev/null)"
      fi
      echo "$answer" | grep -q '"code":0' || fail "registering $email for: $cmd ($answer)" ;;
  esac
  echo "run: $cmd"
  out="$(eval "$run" 2>&1)"
  code=$?
  if [ $code -ne 0 ]; then fail "$cmd (exit $code)"; echo "$out" | tail -20; fi
done

[ $failures -eq 0 ] && echo "every README command that needs no display works"
exit $((failures > 0))
