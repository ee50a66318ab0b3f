#!/usr/bin/env bash
# Runs the template engine's CGI page program under a real web server on
# loopback (lighttpd, installed by scripts/deps.sh) and drives it with curl: a
# query, a URL-encoded form, a multipart upload of a small file, a cookie and
# a broken multipart body. Every request and the server start are bounded in
# time; the server is stopped by its process id at the end.
#   cgi_server_test.sh <CGI program> <template demo.htm>
set -u
demo=$1
template=$2
LIGHTTPD=${LIGHTTPD:-/usr/sbin/lighttpd}

if ! command -v curl >/dev/null || [ ! -x "$LIGHTTPD" ]; then
  echo "curl and lighttpd are needed (scripts/deps.sh installs them)"
  exit 1
fi

work=$(mktemp -d /tmp/scriv-cgi-XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# Starts the server on a free loopback port; sets server_pid and base_url.
start_server() {
  local attempt port
  for attempt in 1 2 3 4 5; do
    port=$(free_port) || return 1
    mkdir -p "$work/www"
    cp "$demo" "$work/www/demo.cgi"
    cp "$template" "$work/www/demo.htm"
    cat >"$work/lighttpd.conf" <<EOF
server.document-root = "$work/www"
server.bind = "127.0.0.1"
server.port = $port
server.modules = ("mod_cgi")
cgi.assign = (".cgi" => "")
server.errorlog = "$work/server.log"
server.max-request-size = 1024
EOF
    "$LIGHTTPD" -D -f "$work/lighttpd.conf" >>"$work/server.log" 2>&1 &
    server_pid=$!
    base_url="http://127.0.0.1:$port/demo.cgi"
    local waited=0
    while [ $waited -lt 50 ]; do
      if ! kill -0 "$server_pid" 2>/dev/null; then
        break  # the server ended (port taken meanwhile): try another port
      fi
      if curl -s -o /dev/null --max-time 2 "http://127.0.0.1:$port/"; then
        return 0
      fi
      sleep 0.1
      waited=$((waited + 1))
    done
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    server_pid=""
  done
  return 1
}

if ! start_server; then
  echo "the web server could not be started"
  cat "$work/server.log" 2>/dev/null
  exit 1
fi
echo "server: $base_url"

# expect <page file> <text>: the page holds the text.
expect() {
  if ! grep -qF -- "$2" "$1"; then
    fail "$(basename "$1") lacks: $2"
    echo "----- $(basename "$1"):"
    cat "$1"
    echo "-----"
  fi
}

CURL=(curl -s --max-time 10)

# 1. A query text (Cyrillic, "+" for a blank).
"${CURL[@]}" -D "$work/get.head" -o "$work/get.html" \
  "$base_url?name=Ann+Lee&city=%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0&empty=" || fail "GET request"
expect "$work/get.html" '<span id="method">GET</span>'
expect "$work/get.html" '<span id="kind">query</span>'
expect "$work/get.html" '<li>name=Ann Lee</li>'
expect "$work/get.html" '<li>city=Москва</li>'
expect "$work/get.html" '<li>empty=</li>'
expect "$work/get.head" 'Set-Cookie: visitor=seen+3; path=/'
grep -q '<!--%' "$work/get.html" && fail "a tag is left in the page"

# 2. A URL-encoded form.
"${CURL[@]}" -o "$work/post.html" --data 'title=Hello+world&amount=%2442&note=a%26b' "$base_url" ||
  fail "POST request"
expect "$work/post.html" '<span id="method">POST</span>'
expect "$work/post.html" '<li>title=Hello world</li>'
expect "$work/post.html" '<li>amount=$42</li>'
expect "$work/post.html" '<li>note=a&amp;b</li>'

# 3. A multipart upload of a small file and a text field.
printf 'first line\r\nsecond line\n' >"$work/notes.txt"
"${CURL[@]}" -o "$work/upload.html" -F "upload=@$work/notes.txt;type=text/plain" -F 'caption=Привет' "$base_url" ||
  fail "multipart request"
expect "$work/upload.html" '<span id="kind">multipart</span>'
expect "$work/upload.html" '<li>part upload file=notes.txt type=text/plain length=24 data=first line\r\nsecond line\n</li>'
expect "$work/upload.html" '<li>part caption file= type= length=12 data=Привет</li>'

# 4. A cookie comes in, a new one goes out.
"${CURL[@]}" -D "$work/cookie.head" -o "$work/cookie.html" -b 'other=1; visitor=returning+guest' "$base_url?x=1" ||
  fail "cookie request"
expect "$work/cookie.html" '<span id="cookie">returning guest</span>'
expect "$work/cookie.head" 'Set-Cookie: visitor=seen+1; path=/'

# 5. A broken multipart body (no separator line) still gives a page, empty.
"${CURL[@]}" -o "$work/broken.html" -H 'Content-Type: multipart/form-data; boundary=xyz' \
  --data-binary $'Content-Disposition: form-data; name="f"\r\n\r\nno separator anywhere' "$base_url" ||
  fail "broken multipart request"
expect "$work/broken.html" '<span id="kind">multipart</span>'
grep -q '<li>' "$work/broken.html" && fail "the broken body gave items"

if [ $failures -ne 0 ]; then
  echo "server log:"
  cat "$work/server.log"
  exit 1
fi
echo "all CGI requests answered as expected"
exit 0
