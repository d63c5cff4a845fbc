DROP FUNCTION IF EXISTS kestrova_row_write;

-- One row of a list that a window edits row by row, written for the user of
-- the connection's login session: the table must be in kestrova_table_write,
-- the user must have the right to one of its menu items, and only the
-- columns listed there are written (42501 otherwise).
--
-- p_action is 'insert', 'update' or 'delete'.  p_values holds the new
-- values by column name (JSON strings in the columns' text form, or null),
-- p_before the values the window read, which must hold the table's whole
-- primary key (every column, for a table without one): an update or delete touches the row only while every column
-- named in p_before still holds what the window read.  Timestamps and times
-- are compared at the milliseconds the window reads.
--
-- Returns the row as it is stored (insert, update) or as it was (delete),
-- as JSON; NULL when no row held what the window read (another station
-- changed or deleted it first).
CREATE FUNCTION kestrova_row_write(p_table varchar, p_action varchar, p_values jsonb, p_before jsonb)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_rule    kestrova_table_write%ROWTYPE;
    v_table   regclass;
    v_user    varchar;
    v_values  jsonb := coalesce(p_values, '{}'::jsonb);
    v_before  jsonb := coalesce(p_before, '{}'::jsonb);
    v_allowed text[];
    v_columns text[];
    v_keys    text[];
    v_column  text;
    v_type    regtype;
    v_sets    text[] := '{}';
    v_terms   text[] := '{}';
    v_result  jsonb;
BEGIN
    v_user := nullif(kestrova_acting_user(NULL), '');
    SELECT * INTO v_rule FROM kestrova_table_write w WHERE w.table_name = lower(btrim(p_table));
    IF NOT FOUND THEN
        RAISE EXCEPTION 'stations do not write the table "%"', p_table USING ERRCODE = '42501';
    END IF;
    PERFORM kestrova_require_any_right(VARIADIC v_rule.rights);
    v_table := format('%I', v_rule.table_name)::regclass;
    IF jsonb_typeof(v_values) <> 'object' OR jsonb_typeof(v_before) <> 'object' THEN
        RAISE EXCEPTION 'values and before-values must be JSON objects' USING ERRCODE = '22023';
    END IF;

    IF p_action = 'insert' THEN
        v_allowed := v_rule.insert_columns;
    ELSIF p_action = 'update' THEN
        v_allowed := v_rule.update_columns;
    ELSIF p_action = 'delete' THEN
        IF NOT v_rule.may_delete THEN
            RAISE EXCEPTION 'stations do not delete rows of "%"', v_rule.table_name USING ERRCODE = '42501';
        END IF;
        v_values := '{}'::jsonb;
    ELSE
        RAISE EXCEPTION 'unknown action "%"', p_action USING ERRCODE = '22023';
    END IF;

    -- The server's stamps replace whatever the station sent for them.
    IF p_action <> 'delete' THEN
        IF v_rule.user_column IS NOT NULL THEN
            v_values := v_values - v_rule.user_column;
            v_allowed := array_append(v_allowed, v_rule.user_column::text);
        END IF;
        IF v_rule.time_column IS NOT NULL THEN
            v_values := v_values - v_rule.time_column;
            v_allowed := array_append(v_allowed, v_rule.time_column::text);
        END IF;
        IF v_rule.user_column IS NOT NULL THEN
            v_values := v_values || jsonb_build_object(v_rule.user_column, v_user);
        END IF;
        IF v_rule.time_column IS NOT NULL THEN
            v_values := v_values || jsonb_build_object(v_rule.time_column, localtimestamp);
        END IF;
    END IF;

    SELECT array_agg(k ORDER BY k) INTO v_columns FROM jsonb_object_keys(v_values) k;
    FOREACH v_column IN ARRAY coalesce(v_columns, '{}') LOOP
        IF NOT v_column = ANY (v_allowed) THEN
            RAISE EXCEPTION 'stations do not write the column "%" of "%"', v_column, v_rule.table_name
                USING ERRCODE = '42501';
        END IF;
        v_sets := array_append(v_sets, format('%I = n.%I', v_column, v_column));
    END LOOP;

    IF p_action = 'insert' THEN
        IF v_columns IS NULL THEN
            EXECUTE format('INSERT INTO %s AS t DEFAULT VALUES RETURNING to_jsonb(t.*)', v_table) INTO v_result;
        ELSE
            EXECUTE format('INSERT INTO %s AS t (%s) SELECT %s FROM jsonb_populate_record(NULL::%s, $1) n '
                           'RETURNING to_jsonb(t.*)',
                           v_table,
                           (SELECT string_agg(format('%I', c), ', ') FROM unnest(v_columns) c),
                           (SELECT string_agg(format('n.%I', c), ', ') FROM unnest(v_columns) c),
                           v_table)
                USING v_values INTO v_result;
        END IF;
        RETURN v_result;
    END IF;

    SELECT array_agg(a.attname::text ORDER BY a.attnum) INTO v_keys
      FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
     WHERE i.indrelid = v_table AND i.indisprimary;
    IF v_keys IS NULL THEN
        -- Without a key a row is known by all its values.
        SELECT array_agg(a.attname::text ORDER BY a.attnum) INTO v_keys
          FROM pg_attribute a WHERE a.attrelid = v_table AND a.attnum > 0 AND NOT a.attisdropped;
    END IF;
    FOREACH v_column IN ARRAY v_keys LOOP
        IF NOT v_before ? v_column THEN
            RAISE EXCEPTION 'the key "%" of "%" is missing', v_column, v_rule.table_name USING ERRCODE = '22023';
        END IF;
    END LOOP;
    FOR v_column IN SELECT k FROM jsonb_object_keys(v_before) k ORDER BY k LOOP
        SELECT a.atttypid::regtype INTO v_type
          FROM pg_attribute a
         WHERE a.attrelid = v_table AND a.attname = v_column AND a.attnum > 0 AND NOT a.attisdropped;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'column "%" of "%" does not exist', v_column, v_rule.table_name USING ERRCODE = '42703';
        END IF;
        IF v_type IN ('timestamp'::regtype, 'timestamptz'::regtype) THEN
            v_terms := array_append(v_terms,
                format('date_trunc(''milliseconds'', t.%I + interval ''0.5 ms'') IS NOT DISTINCT FROM b.%I',
                       v_column, v_column));
        ELSIF v_type = 'time'::regtype THEN
            v_terms := array_append(v_terms,
                format('date_trunc(''milliseconds'', t.%I::interval + interval ''0.5 ms'')::time '
                       'IS NOT DISTINCT FROM b.%I', v_column, v_column));
        ELSE
            v_terms := array_append(v_terms, format('t.%I IS NOT DISTINCT FROM b.%I', v_column, v_column));
        END IF;
    END LOOP;

    IF p_action = 'delete' THEN
        EXECUTE format('DELETE FROM %s AS t USING jsonb_populate_record(NULL::%s, $1) b WHERE %s '
                       'RETURNING to_jsonb(t.*)',
                       v_table, v_table, array_to_string(v_terms, ' AND '))
            USING v_before INTO v_result;
    ELSIF v_columns IS NULL THEN
        -- Nothing to change: the row as it stands, if it still holds what was read.
        EXECUTE format('SELECT to_jsonb(t.*) FROM %s AS t, jsonb_populate_record(NULL::%s, $1) b WHERE %s',
                       v_table, v_table, array_to_string(v_terms, ' AND '))
            USING v_before INTO v_result;
    ELSE
        EXECUTE format('UPDATE %s AS t SET %s FROM jsonb_populate_record(NULL::%s, $1) n, '
                       'jsonb_populate_record(NULL::%s, $2) b WHERE %s RETURNING to_jsonb(t.*)',
                       v_table, array_to_string(v_sets, ', '), v_table, v_table,
                       array_to_string(v_terms, ' AND '))
            USING v_values, v_before INTO v_result;
    END IF;
    RETURN v_result;
END
$$;
