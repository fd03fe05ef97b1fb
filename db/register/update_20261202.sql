/* Register database: the claims loop with FSS - the cases offered for the FSS
   upload file and the procedure that takes in FSS's answer (FSS file #2).
   The file is in the Windows code page (cp1251); statements end with "@". */

/* Every case recorded for a registered person and not sent to FSS yet
   (fss_upload empty), one row per case in the order of the case numbers,
   with the columns of the FSS upload file:
   - N_PP is the case number (medp.id): FSS file #2 answers by it.
   - W is the person's sex as the OMS exchange files write it, "1" male and
     "2" female. The register keeps no sex of its own, so it is read from the
     patronymic: -»◊, -Œ√À€, -”À€, -””À” male; -Õ¿, - €«€, -√€«€ female;
     any other patronymic (or none) leaves W empty.
   - S_ALL is the fund's cost of the case (medp.sum_l), the sum the fund
     claims; a case not costed yet leaves it empty (the file then holds 0.00).
   - The provider group comes from lpu by the case's OGRN: L_NAMEF the full
     name, L_J and L_ADRES the address (the register keeps one address, the
     legal one), L_TEL the phone. The insurer group comes from smo by the
     case's OGRN: S_NAMEF the full name. The register keeps no postcodes
     (L_POST, L_POST_ID, S_POST, S_POST_ID), no taxpayer number of the
     insurer (INN) and no insurer address or phone: those stay empty.
   - An OGRN that several organisations (or insurers) share takes the one of
     the lowest number, so that no case is offered twice. */
create view upload2fss (n_pp, fam, im, ot, w, dr, s_pol, n_pol, dat_n, l_ogrn,
                        l_namef, l_post, l_j, l_post_id, l_adres, l_tel,
                        data_ns, data_nl, data_ol, kod_d, s_all,
                        s_ogrn, inn, s_namef, s_post, s_j, s_post_id, s_adres, s_tel) as
select m.id, e.fam, e.im, e.ot,
       cast(case
              when right(upper(trim(e.ot)), 2) = '»◊'
                or right(upper(trim(e.ot)), 4) in ('Œ√À€', '””À”')
                or right(upper(trim(e.ot)), 3) = '”À€' then '1'
              when right(upper(trim(e.ot)), 2) = 'Õ¿'
                or right(upper(trim(e.ot)), 4) in (' €«€', '√€«€') then '2'
            end as varchar(1)),
       e.dr, m.s_pol, m.n_pol, m.dat_n, m.l_ogrn,
       l.fname, cast(null as varchar(6)), l.adress_j, cast(null as varchar(6)), l.adress_j, l.phone_n,
       e.data_ns, m.data_nl, m.data_ol, m.kod_d, m.sum_l,
       m.s_ogrn, cast(null as varchar(12)), s.fname, cast(null as varchar(6)), cast(null as varchar(200)),
       cast(null as varchar(6)), cast(null as varchar(200)), cast(null as varchar(40))
  from medp m
  join enter_fss e on e.id = m.n_pp
  left join lpu l on l.lpu_id = (select min(l1.lpu_id) from lpu l1 where l1.ogrn = m.l_ogrn)
  left join smo s on s.smo_id = (select min(s1.smo_id) from smo s1 where s1.ogrn = m.s_ogrn)
 where m.fss_upload is null
 order by m.id@

SET TERM ^ @

/* FSS's answer on one claimed case (a record of FSS file #2): the case
   number N_PP and the person as FSS knows them, and FSS's comment.
   The flags report what does not agree with the register:
   err1 no case with this number; err2 the surname, err3 the first name,
   err4 the patronymic, err5 the birth date differ; err is set when any of
   them is. Names are compared upper-cased and trimmed, ® taken as ≈, an
   absent name as an empty one (the register keeps names upper-cased).
   A case that agrees is confirmed by FSS (fss_check = 1) and keeps FSS's
   comment; nothing is changed for a case that does not. The names are taken
   wider than the register keeps them, so that a longer name is reported as
   not agreeing rather than refused by the database. */
CREATE OR ALTER PROCEDURE LOAD_PRFSS (
  N_PP INTEGER, FAM VARCHAR(250), IM VARCHAR(250), OT VARCHAR(250), DR DATE, COMMENTS VARCHAR(250))
RETURNS (ERR CHAR(1), ERR1 CHAR(1), ERR2 CHAR(1), ERR3 CHAR(1), ERR4 CHAR(1), ERR5 CHAR(1))
AS
DECLARE VARIABLE R_FAM VARCHAR(40);
DECLARE VARIABLE R_IM VARCHAR(40);
DECLARE VARIABLE R_OT VARCHAR(40);
DECLARE VARIABLE R_DR DATE;
BEGIN
  ERR1 = '0'; ERR2 = '0'; ERR3 = '0'; ERR4 = '0'; ERR5 = '0';
  SELECT E.FAM, E.IM, E.OT, E.DR FROM MEDP M JOIN ENTER_FSS E ON E.ID = M.N_PP
   WHERE M.ID = :N_PP
    INTO :R_FAM, :R_IM, :R_OT, :R_DR;
  IF (ROW_COUNT = 0) THEN
    ERR1 = '1';
  ELSE
  BEGIN
    IF (REPLACE(UPPER(TRIM(COALESCE(FAM, ''))), '®', '≈') <> REPLACE(UPPER(TRIM(COALESCE(R_FAM, ''))), '®', '≈')) THEN ERR2 = '1';
    IF (REPLACE(UPPER(TRIM(COALESCE(IM, ''))), '®', '≈') <> REPLACE(UPPER(TRIM(COALESCE(R_IM, ''))), '®', '≈')) THEN ERR3 = '1';
    IF (REPLACE(UPPER(TRIM(COALESCE(OT, ''))), '®', '≈') <> REPLACE(UPPER(TRIM(COALESCE(R_OT, ''))), '®', '≈')) THEN ERR4 = '1';
    IF (DR IS DISTINCT FROM R_DR) THEN ERR5 = '1';
  END
  ERR = IIF(ERR1 = '1' OR ERR2 = '1' OR ERR3 = '1' OR ERR4 = '1' OR ERR5 = '1', '1', '0');
  IF (ERR = '0') THEN
    UPDATE MEDP SET FSS_CHECK = 1, COMMENTS = :COMMENTS WHERE ID = :N_PP;
END^

SET TERM @ ^

COMMIT@
