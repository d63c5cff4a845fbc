-- The lists that windows edit row by row (code tables, customers,
-- consignees, fuel surcharges, costs) are written through
-- kestrova_row_write, never by a station's own INSERT, UPDATE or DELETE.
-- A row here says what a station may write in one table and under which
-- menu items; a table not listed is written by nobody but its procedures.
--
-- user_column and time_column, when set, are stamped by the server with
-- the session's user and the time of the write, whatever the station sent.
CREATE TABLE kestrova_table_write (
    table_name     varchar(63)  PRIMARY KEY,
    rights         varchar(10)[] NOT NULL CHECK (cardinality(rights) > 0),
    insert_columns text[]        NOT NULL DEFAULT '{}',
    update_columns text[]        NOT NULL DEFAULT '{}',
    may_delete     boolean       NOT NULL DEFAULT false,
    user_column    varchar(63),
    time_column    varchar(63)
);

INSERT INTO kestrova_table_write
    (table_name, rights, insert_columns, update_columns, may_delete, user_column, time_column)
VALUES
    -- 付款方式, 產品資料, 路線資料, 費用列表
    ('cc', '{18}', '{ccno,remark,isserver}', '{ccno,remark,isserver}', true, NULL, NULL),
    ('product', '{16}', '{no,descr,inv_en,price,unit,cndescr,class,tax_way,country}',
     '{no,descr,inv_en,price,unit,cndescr,class,tax_way,country}', true, NULL, NULL),
    ('hub', '{104}', '{hub,station,loc_code,isserver}', '{hub,station,loc_code,isserver}', true, NULL, NULL),
    ('feelist', '{107}', '{feeno,feename,way,remark}', '{feeno,feename,way,remark}', true, NULL, NULL),
    -- 客戶資料管理 and 客戶資料查詢, as the customer procedures: new
    -- customers come through their procedure; the file changes and deletes
    -- rows, and the server signs who changed one last (ename2).
    ('cust', '{121,122}', '{}',
     '{cname,chname,sector,dayofweek,redytime,ename1,loc_code,caddr,enaddr1,city,state,country,phone,faxno,'
     'post_dist,email,ctc_sale,account,invtitle,invno,invaddr,bill_cycle,pickuparea,ctc_acc,enaddr2,payterm,'
     'paydate,discnt,balance,quotype,susp_date,isagent,agree_date,remark,iscommon,ename2,lano,isinvoice,'
     'discnt_out}', true, 'ename2', NULL),
    ('cust_temp', '{121,122}', '{}',
     '{cname,chname,sector,dayofweek,redytime,ename1,loc_code,caddr,enaddr1,city,state,country,phone,faxno,'
     'post_dist,email,ctc_sale,account,invtitle,invno,invaddr,bill_cycle,pickuparea,ctc_acc,enaddr2,payterm,'
     'paydate,discnt,balance,quotype,susp_date,isagent,agree_date,remark,iscommon,ename2,lano,isinvoice,'
     'discnt_out}', true, 'ename2', NULL),
    -- 收件人資料: new consignees come through their procedure.
    ('consin', '{105}', '{}',
     '{id,consin,consinee,tel,cnaddr,enconsin1,enaddr3,city,state,update_name,update_date}', true,
     'update_name', 'update_date'),
    -- 燃油費設置
    ('fuel', '{123}', '{date1,date2,percent,clno,hub}', '{date1,date2,percent,clno,hub}', true, NULL, NULL),
    -- 成本設置
    ('areacode', '{52}',
     '{loc_code,type,dest,hub,country,wt_break1,wt_break2,igram1,ngram1,iunit1,nunit1,igram2,ngram2,iunit2,'
     'nunit2,igram3,ngram3,iunit3,nunit3,surcharge}',
     '{loc_code,type,dest,hub,country,wt_break1,wt_break2,igram1,ngram1,iunit1,nunit1,igram2,ngram2,iunit2,'
     'nunit2,igram3,ngram3,iunit3,nunit3,surcharge}', true, NULL, NULL);
