#!/usr/bin/env bash
# Builds the database the tests of the demo network clone: the schema, the
# procedures and the demo network as `scripts/demo` loads it. The station
# login comes from the main template's set-up, which runs first.
# Usage: make_demo_template.sh ADMIN
set -euo pipefail
admin=$1
: "${KESTROVA_TEST_PGHOST:?no test cluster: run the tests through scripts/test}"
port=${KESTROVA_TEST_PGPORT:?}
user=${KESTROVA_TEST_PGUSER:-postgres}
for db in kestrova_demo_template customs_demo_template; do
  psql -q -X -h "$KESTROVA_TEST_PGHOST" -p "$port" -U "$user" -v ON_ERROR_STOP=1 -d postgres \
    -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null
done
for command in init-server load-demo; do
  "$admin" --server "$KESTROVA_TEST_PGHOST,$port" --user "$user" --database kestrova_demo_template \
    --customs-database customs_demo_template "$command" >/dev/null
done
