#!/usr/bin/env bash
# Builds the database every server test clones: the schema, the procedures
# and the fixture network, and the station login the program under test logs
# in with. Usage: make_template.sh ADMIN FIXTURE_DIR
set -euo pipefail
admin=$1 fixtures=$2
: "${KESTROVA_TEST_PGHOST:?no test cluster: run the tests through scripts/test}"
port=${KESTROVA_TEST_PGPORT:?}
user=${KESTROVA_TEST_PGUSER:-postgres}
station=kestrova_test_station
psql_q() { psql -q -X -h "$KESTROVA_TEST_PGHOST" -p "$port" -U "$user" -v ON_ERROR_STOP=1 "$@" >/dev/null; }
for db in kestrova_template customs_template; do
  psql_q -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)"
done
"$admin" --server "$KESTROVA_TEST_PGHOST,$port" --user "$user" --database kestrova_template \
  --customs-database customs_template init-server
# The fixture users' passwords are hashed at bcrypt's lowest cost: every
# test logs in, often many times, and a check costs what the hash says.
# Passwords set during a test are hashed by the program's own function.
hash_function=$(psql -X -At -h "$KESTROVA_TEST_PGHOST" -p "$port" -U "$user" -d kestrova_template \
  -c "SELECT pg_get_functiondef('kestrova_passwd_hash(varchar)'::regprocedure)")
psql_q -d kestrova_template -c "CREATE OR REPLACE FUNCTION kestrova_passwd_hash(scrambled varchar) RETURNS varchar
  LANGUAGE sql VOLATILE SET search_path = public, pg_temp AS
  \$\$ SELECT 'sha256:' || crypt(encode(digest(scrambled, 'sha256'), 'hex'), gen_salt('bf', 4)) \$\$"
"$admin" --server "$KESTROVA_TEST_PGHOST,$port" --user "$user" --database kestrova_template \
  load-network "$fixtures/network.sql" --logins "$fixtures/logins.txt"
psql_q -d kestrova_template -c "$hash_function"
# Roles belong to the cluster: made once, its password set again each run.
# Over TCP it takes the password of the run's TCP login, so the tests that go
# through TCP log in as a station too.
KESTROVA_STATION_PASSWORD=${KESTROVA_TEST_TCP_PASSWORD:-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')} \
  "$admin" --server "$KESTROVA_TEST_PGHOST,$port" --user "$user" --database kestrova_template \
  create-station-login "$station" >/dev/null
# Tables a test makes for itself (as the superuser) stand in for the
# program's; the test's station login may use them. Only the test login,
# and only objects made after the template: the program's own tables keep
# the station role's rights alone.
psql_q -d kestrova_template \
  -c "ALTER DEFAULT PRIVILEGES FOR ROLE \"$user\" IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO $station" \
  -c "ALTER DEFAULT PRIVILEGES FOR ROLE \"$user\" IN SCHEMA public GRANT USAGE, SELECT ON SEQUENCES TO $station"
