/* A yearly polyclinic treatment database, as the register program reads it.
   The fund's own polyclinic databases are kept by another system; this script
   makes one of the same shape for the tests and the demo. It holds exactly the
   tables and columns the program reads (nothing else of the real databases is
   relied on), with the types the program takes them as.
   The file is in the Windows code page (cp1251); statements end with "@".

   Indexes the case search needs to be fast, in a real database as well:
   - stattalon_person on stattalon (fam, im, ot, dr): the search looks up every
     registered person's records by name and birth date;
   - registrat_talon on registrat (id_stattalon): the registration of a record;
   - the primary key of report (id_report): the report of a record.
   Without the first one every person of the register reads the whole year.
   The insurer's matching of a case's services compares the names upper-cased,
   which stattalon_person cannot serve; it needs
   - stattalon_upper_fam on stattalon computed by (upper(fam)),
   or every case matched reads the whole year.
   The server plans the search by the indexes' statistics: in a database filled
   after its indexes were made, count them (SET STATISTICS INDEX for each, or a
   backup and restore), or the server may read the whole year for each person
   all the same. */

/* A provider's report of a month: the provider's OGRN, the start of the report
   period and its processing state (4 = accepted) */
create table report (
  id_report integer not null,
  lpu_ogrn varchar(15),
  startdate date,
  economstate smallint,
  constraint pk_report primary key (id_report)
)@

/* A treatment record: names capitalised as written (Иванов), birth date,
   policy series and number in one text separated by a blank, first and last
   day, diagnosis, cost and the insurer's code */
create table stattalon (
  id_stattalon integer not null,
  id_report integer,
  fam varchar(40),
  im varchar(40),
  ot varchar(40),
  dr date,
  sn_pol varchar(33),
  d_za date,
  d_p_usl date,
  d_os varchar(7),
  summ double precision,
  company varchar(15),
  constraint pk_stattalon primary key (id_stattalon)
)@
create index stattalon_person on stattalon (fam, im, ot, dr)@
create index stattalon_upper_fam on stattalon computed by (upper(fam))@

/* The registration of a record; a record may have none */
create table registrat (
  id_stattalon integer not null,
  d_na date
)@
create index registrat_talon on registrat (id_stattalon)@

commit@
