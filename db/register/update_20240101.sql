/* Register database: tables, keys and id generation.
   The file is in the Windows code page (cp1251); statements end with "@". */

/* Persons reported by FSS, kept at TFOMS */
create table enter_fss (
  id integer not null,
  ss varchar(14),
  fam varchar(40),
  im varchar(40),
  ot varchar(40),
  dr date,
  kod_t integer,
  data_ns date,
  d_ins date,
  months smallint,
  years smallint,
  upload smallint default 0 not null,
  constraint pk_enter_fss primary key (id)
)@
create index enter_fss_period on enter_fss (years, months)@
create index enter_fss_names on enter_fss (fam, im, ot, dr)@

/* The same persons as received by an insurer */
create table enter_smo (
  n_pp integer not null,
  fam varchar(40),
  im varchar(40),
  ot varchar(40),
  dr date,
  data_ns date,
  d_ins date,
  months smallint,
  years smallint,
  constraint pk_enter_smo primary key (n_pp)
)@

/* Treatment cases, one row per case */
create table medp (
  id integer not null,
  n_pp integer,
  n_id integer,
  s_pol varchar(16),
  n_pol varchar(16),
  dat_n date,
  l_ogrn varchar(15),
  type_h varchar(1),
  data_nl date,
  data_ol date,
  kod_d varchar(7),
  sum_l numeric(15, 2),
  s_ogrn varchar(15),
  sum_s numeric(15, 2),
  fss_check smallint default 0 not null,
  fss_upload date,
  smo_upload date,
  oms_upload date,
  oms_upload2 smallint default 0 not null,
  n_st varchar(10),
  d_st date,
  comments varchar(250),
  months smallint,
  years smallint,
  lpu_remove smallint default 0 not null,
  sudl varchar(10),
  nudl varchar(10),
  dudl date,
  vudl varchar(150),
  constraint pk_medp primary key (id)
)@
create index medp_n_pp on medp (n_pp)@
create index medp_n_id on medp (n_id)@
create index medp_period on medp (years, months)@

/* Kinds of care */
create table medp_t (
  id varchar(1) not null,
  naim varchar(45),
  fnaim varchar(45),
  constraint pk_medp_t primary key (id)
)@

/* Medical organisations */
create table lpu (
  lpu_id smallint not null,
  name varchar(50),
  fname varchar(150),
  ogrn varchar(15),
  adress_j varchar(200),
  phone_n varchar(40),
  constraint pk_lpu primary key (lpu_id)
)@
create index lpu_ogrn on lpu (ogrn)@

/* Insurers */
create table smo (
  smo_id varchar(4) not null,
  name varchar(50),
  ogrn varchar(15),
  fname varchar(150),
  head varchar(75),
  buh varchar(75),
  constraint pk_smo primary key (smo_id)
)@
create index smo_ogrn on smo (ogrn)@

/* Month names as the reports print them */
create table months (
  id smallint not null,
  name varchar(15),
  constraint pk_months primary key (id)
)@

/* Injury types */
create table cs_type (
  code integer not null,
  naim varchar(100),
  constraint pk_cs_type primary key (code)
)@

/* Rows of the period tree: a year node (id_par and months empty) and its month nodes */
create table tree (
  id integer not null,
  id_cur integer,
  id_par integer,
  years smallint,
  months smallint,
  naim varchar(15),
  constraint pk_tree primary key (id)
)@
create index tree_period on tree (years, months)@

/* Services found for a case */
create table findeduslug (
  id integer not null,
  medp_id integer,
  vidpom varchar(1),
  startd date,
  finish date,
  diag varchar(7),
  cost numeric(15, 2),
  cost_tfoms numeric(15, 2),
  lpu_id smallint,
  selected smallint default 0 not null,
  constraint pk_findeduslug primary key (id)
)@
create index findeduslug_medp on findeduslug (medp_id)@

/* Id generation: a generator per table and a trigger that fills an empty id */
create generator gen_enter_fss_id@
create generator gen_medp_id@
create generator gen_lpu_id@
create generator gen_tree_id@
create generator gen_findeduslug_id@

create trigger enter_fss_bi for enter_fss active before insert position 0 as
begin
  if (new.id is null) then new.id = gen_id(gen_enter_fss_id, 1);
end@

create trigger medp_bi for medp active before insert position 0 as
begin
  if (new.id is null) then new.id = gen_id(gen_medp_id, 1);
end@

create trigger lpu_bi for lpu active before insert position 0 as
begin
  if (new.lpu_id is null) then new.lpu_id = gen_id(gen_lpu_id, 1);
end@

create trigger tree_bi for tree active before insert position 0 as
begin
  if (new.id is null) then new.id = gen_id(gen_tree_id, 1);
  if (new.id_cur is null) then new.id_cur = new.id;
end@

create trigger findeduslug_bi for findeduslug active before insert position 0 as
begin
  if (new.id is null) then new.id = gen_id(gen_findeduslug_id, 1);
end@

commit@
