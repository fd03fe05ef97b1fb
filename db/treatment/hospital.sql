/* A yearly hospital treatment database, as the register program reads it.
   The fund's own hospital databases are kept by another system; this script
   makes one of the same shape for the tests and the demo. It holds exactly the
   tables and columns the program reads (nothing else of the real databases is
   relied on), with the types the program takes them as.
   The file is in the Windows code page (cp1251); statements end with "@".

   Indexes the case search needs to be fast, in a real database as well:
   - hosprec_person on hosprec (family, name, father, dr): the search looks up
     every registered person's stays by name and birth date;
   - mtl_ill on mtl (id_ill): the stays of a patient record;
   - the primary key of reports (repn): the report of a patient record.
   Without the first two every person of the register reads the whole year.
   The server plans the search by the indexes' statistics: in a database filled
   after its indexes were made, count them (SET STATISTICS INDEX for each, or a
   backup and restore), or the server may read the whole year for each person
   all the same. */

/* Providers: the provider code (the register's lpu.lpu_id) and its OGRN */
create table lpu (
  id integer not null,
  ogph varchar(15),
  constraint pk_lpu primary key (id)
)@

/* A provider's report of a month: kind of hospital care, start of the report
   period, the two check marks and the payment mark (1 = set) */
create table reports (
  repn integer not null,
  lpu integer,
  tip_stac smallint,
  date_beg date,
  see1 smallint,
  see2 smallint,
  oplat smallint,
  constraint pk_reports primary key (repn)
)@

/* The patient record of a stay: names in upper case, birth date, policy
   series and number, the insurer's code and the policy date */
create table hosprec (
  id_ill integer not null,
  repn integer,
  family varchar(40),
  name varchar(40),
  father varchar(40),
  dr date,
  seria varchar(16),
  number varchar(16),
  polis varchar(15),
  date_n date,
  constraint pk_hosprec primary key (id_ill)
)@
create index hosprec_person on hosprec (family, name, father, dr)@

/* The stay: first and last day, diagnosis, cost, the cost component
   subtracted by the insurer's matching, payment mark (1 = paid) */
create table mtl (
  id_ill integer not null,
  startd date,
  finish date,
  stac_diag varchar(7),
  ocncost numeric(15, 4),
  onech_cost numeric(15, 4),
  oplat smallint
)@
create index mtl_ill on mtl (id_ill)@

commit@
