# Shared by scripts/demo, scripts/test and scripts/bench. Sourced, not run.

kv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kv_pgbin=/usr/lib/postgresql/15/bin

kv_packages=(
  g++ cmake ninja-build ccache mold pkg-config
  qt6-base-dev libqt6sql6-psql libqt6sql6-sqlite qt6-multimedia-dev qt6-serialport-dev qt6-translations-l10n
  libpq-dev libsqlite3-dev libcrypt-dev libbenchmark-dev libxlsxwriter-dev libzip-dev libfreexl-dev libzint-dev
  libopencc-dev opencc
  postgresql-15 postgresql-client-15 openssl
  fonts-noto-cjk xvfb xauth poppler-utils zbar-tools
)

kv_say() { printf '%s\n' "$*" >&2; }

kv_as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs what is missing and says what it installs.
kv_install_deps() {
  local missing=() p
  for p in "${kv_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    kv_say "Installing: ${missing[*]}"
    kv_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    kv_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  else
    kv_say "All needed packages are installed."
  fi
}

# kv_build BUILD_DIR [BUILD_TYPE]   (KV_JOBS: parallel jobs, all cores when
# unset). BUILD_TYPE is RelWithDebInfo unless given: the tests build Check.
kv_build() {
  local dir=$1 type=${2:-RelWithDebInfo}
  export CCACHE_BASEDIR="$kv_root"
  # The compiler cache takes precompiled headers only with these.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  cmake -S "$kv_root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
  cmake --build "$dir" -j "${KV_JOBS:-$(nproc)}"
}

# Runs a PostgreSQL program as the cluster's owner: initdb refuses root.
kv_pg() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

kv_port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

kv_free_port() {
  local p
  for _ in $(seq 1 100); do
    p=$(( 20000 + RANDOM % 20000 ))
    if kv_port_free "$p"; then echo "$p"; return 0; fi
  done
  return 1
}

# kv_pg_init DATADIR: a new cluster whose superuser is "postgres"; local
# sockets trust the machine's users, TCP asks for a password.
kv_pg_init() {
  local data=$1
  mkdir -p "$data"
  if [ "$(id -u)" = 0 ]; then chown postgres: "$data"; fi
  chmod 700 "$data"
  kv_pg "$kv_pgbin/initdb" -D "$data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
    --encoding=UTF8 --locale=C.UTF-8 >/dev/null
}

# kv_pg_tls DATADIR CERTDIR: a certificate authority of the cluster's own
# (CERTDIR/root.crt, what stations name as sslrootcert) and a server
# certificate it signs for localhost and 127.0.0.1; the cluster then offers
# TLS. CERTDIR/server.crt is a copy of the server's certificate (public); the
# authority's key is thrown away, so nothing else can be signed with it.
kv_pg_tls() {
  local data=$1 dir=$2
  mkdir -p "$dir"
  (
    set -e
    umask 077
    cd "$dir"
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=kestrova cluster authority" \
      -keyout root.key -out root.crt 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
    printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >server.ext
    openssl x509 -req -in server.csr -CA root.crt -CAkey root.key -CAcreateserial -days 3650 \
      -extfile server.ext -out server.crt 2>/dev/null
    install -m 600 server.key "$data/server.key"
    install -m 644 server.crt "$data/server.crt"
    rm -f root.key root.srl server.key server.csr server.ext
    chmod 644 root.crt server.crt
  )
  if [ "$(id -u)" = 0 ]; then chown postgres: "$data/server.key" "$data/server.crt"; fi
  printf 'ssl = on\n' >>"$data/postgresql.conf"
}

# kv_pg_start DATADIR SOCKETDIR PORT [extra server options]
kv_pg_start() {
  local data=$1 sock=$2 port=$3; shift 3
  mkdir -p "$sock"
  if [ "$(id -u)" = 0 ]; then chown postgres: "$sock"; fi
  kv_pg "$kv_pgbin/pg_ctl" -D "$data" -l "$data/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$sock $*" start >/dev/null
}

kv_pg_running() {
  kv_pg "$kv_pgbin/pg_ctl" -D "$1" status >/dev/null 2>&1
}

kv_pg_stop() {
  kv_pg "$kv_pgbin/pg_ctl" -D "$1" -m fast -w stop >/dev/null 2>&1 || true
}
