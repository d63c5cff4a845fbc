#!/usr/bin/env bash
# Builds a demo and a test-network database with kestrova-admin on the test
# cluster and runs the SQL checks of tests/fixtures on them (the demo also
# against what the main road walked by hand needs), also after the
# procedures were applied again over a loaded database.
# Usage: server_checks.sh ADMIN FIXTURE_DIR
set -euo pipefail
admin=$1 fixtures=$2
: "${KESTROVA_TEST_PGHOST:?no test cluster: run the tests through scripts/test}"
export PGHOST=$KESTROVA_TEST_PGHOST PGPORT=${KESTROVA_TEST_PGPORT:?} PGUSER=${KESTROVA_TEST_PGUSER:-postgres}
server="$PGHOST,$PGPORT"
suffix=$$
dbs=(sc_demo_$suffix sc_demo_customs_$suffix sc_net_$suffix sc_net_customs_$suffix)

psql_q() { PGOPTIONS="-c client_min_messages=warning" psql -X -q -v ON_ERROR_STOP=1 "$@"; }
drop_all() {
  for db in "${dbs[@]}"; do psql_q -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" || true; done
}
trap drop_all EXIT

checks() {  # database, check files...
  local db=$1; shift
  for f in "$@"; do psql_q -d "$db" -1 -f "$fixtures/$f"; done
}
admin_on() {  # database customs-database command...
  local db=$1 customs=$2; shift 2
  "$admin" --server "$server" --user "$PGUSER" --database "$db" --customs-database "$customs" "$@" >/dev/null
}

echo "== demo network"
admin_on sc_demo_$suffix sc_demo_customs_$suffix init-server
checks sc_demo_$suffix check_core.sql check_schema.sql check_getbase.sql check_session_rule.sql
admin_on sc_demo_$suffix sc_demo_customs_$suffix load-demo
checks sc_demo_$suffix check_network.sql check_core.sql check_schema.sql check_getbase.sql check_demo_road.sql

echo "== procedures applied again over the loaded database"
admin_on sc_demo_$suffix sc_demo_customs_$suffix init-server
checks sc_demo_$suffix check_core.sql check_network.sql check_getbase.sql

echo "== test network"
admin_on sc_net_$suffix sc_net_customs_$suffix init-server
admin_on sc_net_$suffix sc_net_customs_$suffix load-network "$fixtures/network.sql" --logins "$fixtures/logins.txt"
checks sc_net_$suffix check_network.sql check_core.sql check_schema.sql check_getbase.sql check_session_rule.sql

echo "== a writing procedure without the session rule is found"
psql_q -d sc_net_$suffix -c "CREATE FUNCTION sc_probe_write(p varchar) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS \$\$BEGIN DELETE FROM mark m WHERE m.subject = p; END\$\$"
if out=$(checks sc_net_$suffix check_session_rule.sql 2>&1); then
  echo "check_session_rule passed with sc_probe_write" >&2; exit 1
fi
grep -q "sc_probe_write" <<<"$out" || { echo "unexpected failure: $out" >&2; exit 1; }
psql_q -d sc_net_$suffix -c "DROP FUNCTION sc_probe_write(varchar)"
echo "server checks passed"
