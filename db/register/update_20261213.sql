/* Register database: the case search stays linear in the register's cases.
   The file is in the Windows code page (cp1251); statements end with "@".

   RECORD_TREATMENT_CASE looks for a case recorded before among the person's
   cases (index medp_n_pp) and takes the first of them by id. Ordered by the
   bare id, the engine walked the whole primary key of medp in id order for
   every record the search offers, checking each key against the person's
   cases: a search over 300,000 cases read the key of every case for each of
   them. Ordered by an expression of the id, the person's few cases are found
   by medp_n_pp and sorted. Nothing else of the procedure changes. */

SET TERM ^ @

CREATE OR ALTER PROCEDURE RECORD_TREATMENT_CASE (
  N_PP INTEGER, S_POL VARCHAR(40), N_POL VARCHAR(40), L_OGRN VARCHAR(40), TYPE_H VARCHAR(40),
  DATA_NL DATE, DATA_OL DATE, KOD_D VARCHAR(40), SUM_L NUMERIC(15, 2), POLIS VARCHAR(40),
  DATE_N DATE, MONTHS SMALLINT, YEARS SMALLINT)
RETURNS (APP SMALLINT, MEDP_ID INTEGER)
AS
DECLARE VARIABLE S_OGRN VARCHAR(15);
DECLARE VARIABLE OLD_SUM NUMERIC(15, 2);
DECLARE VARIABLE UNSENT SMALLINT;
BEGIN
  L_OGRN = NULLIF(TRIM(L_OGRN), '');
  TYPE_H = TRIM(TYPE_H);
  KOD_D = TRIM(KOD_D);
  POLIS = TRIM(POLIS);
  SELECT FIRST 1 S.OGRN FROM SMO S WHERE S.SMO_ID = :POLIS OR S.OGRN = :POLIS INTO :S_OGRN;

  SELECT FIRST 1 M.ID, M.SUM_L,
         IIF(M.FSS_UPLOAD IS NULL AND M.SMO_UPLOAD IS NULL AND M.OMS_UPLOAD IS NULL, 1, 0)
    FROM MEDP M
   WHERE M.N_PP = :N_PP AND M.TYPE_H = :TYPE_H
     AND M.L_OGRN IS NOT DISTINCT FROM :L_OGRN
     AND M.DATA_NL IS NOT DISTINCT FROM :DATA_NL
     AND M.DATA_OL IS NOT DISTINCT FROM :DATA_OL
     AND M.KOD_D IS NOT DISTINCT FROM :KOD_D
   ORDER BY M.ID + 0
    INTO :MEDP_ID, :OLD_SUM, :UNSENT;

  IF (MEDP_ID IS NULL) THEN
  BEGIN
    INSERT INTO MEDP (N_PP, S_POL, N_POL, DAT_N, L_OGRN, TYPE_H, DATA_NL, DATA_OL, KOD_D, SUM_L, S_OGRN,
                      FSS_CHECK, MONTHS, YEARS)
    VALUES (:N_PP, TRIM(:S_POL), TRIM(:N_POL), :DATE_N, :L_OGRN, :TYPE_H, :DATA_NL, :DATA_OL, :KOD_D,
            :SUM_L, :S_OGRN, 0, :MONTHS, :YEARS)
    RETURNING ID INTO :MEDP_ID;
    APP = 1;
  END
  ELSE
  BEGIN
    IF (UNSENT = 1 AND OLD_SUM IS DISTINCT FROM SUM_L) THEN
      UPDATE MEDP SET SUM_L = :SUM_L WHERE ID = :MEDP_ID;
    APP = 0;
  END
END^

SET TERM @ ^

COMMIT@
