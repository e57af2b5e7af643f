# Sourced by test.sh and bench.sh (after the build): starts a throwaway PostgreSQL cluster, stopped when the
# sourcing script exits (also on failure), and exports what the tests and benchmarks read: QV_TEST_PG_HOST
# (socket folder), QV_TEST_PG_PORT, QV_TEST_PG_USER and QV_TEST_PG_PASSWORD, offscreen Qt, zone and locale.
# Needs $root (the checkout).

# The cluster listens on a socket folder of its own, on a port no other server of this machine holds
# (several developers run this command at once); a start that fails all the same tries another port.
port_taken() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null || [ -e "/tmp/.s.PGSQL.$1" ] || [ -e "/var/run/postgresql/.s.PGSQL.$1" ]
}
pgdir=$(mktemp -d /tmp/qvtest-pg.XXXXXX)
cleanup() { "$root/scripts/pgcluster.sh" stop "$pgdir" >/dev/null 2>&1 || true; rm -rf "$pgdir"; }
trap cleanup EXIT
pw=
for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 20000))
  port_taken "$port" && continue
  if pw=$("$root/scripts/pgcluster.sh" start "$pgdir" "$port"); then
    break
  fi
  cleanup
  pw=
  pgdir=$(mktemp -d /tmp/qvtest-pg.XXXXXX)
done
if [ -z "$pw" ]; then
  echo "Não foi possível iniciar o servidor PostgreSQL de teste." >&2
  exit 1
fi
export QV_TEST_PG_HOST="$pgdir/sock" QV_TEST_PG_PORT="$port" QV_TEST_PG_USER=postgres QV_TEST_PG_PASSWORD="$pw"
export QT_QPA_PLATFORM=offscreen TZ=Europe/Lisbon LANG=C.UTF-8
