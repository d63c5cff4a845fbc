#!/usr/bin/env bash
# Builds the database every server test clones: the schema, the procedures
# and the fixture network. Usage: make_template.sh ADMIN FIXTURE_DIR
set -euo pipefail
admin=$1 fixtures=$2
: "${KESTROVA_TEST_PGHOST:?no test cluster: run the tests through scripts/test}"
port=${KESTROVA_TEST_PGPORT:?}
user=${KESTROVA_TEST_PGUSER:-postgres}
for db in kestrova_template customs_template; do
  psql -q -h "$KESTROVA_TEST_PGHOST" -p "$port" -U "$user" -d postgres -v ON_ERROR_STOP=1 \
    -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null
done
"$admin" --server "$KESTROVA_TEST_PGHOST,$port" --user "$user" --database kestrova_template \
  --customs-database customs_template init-server
"$admin" --server "$KESTROVA_TEST_PGHOST,$port" --user "$user" --database kestrova_template \
  load-network "$fixtures/network.sql" --logins "$fixtures/logins.txt"
