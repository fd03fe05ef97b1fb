/* Register database: the procedures that record the treatment cases the case
   search finds in a year's hospital and polyclinic databases.
   The file is in the Windows code page (cp1251); statements end with "@".

   What identifies a recorded case. A search offers every record of the year
   again, so a record is stored only when no case of the person recorded by a
   search has the same kind of care, provider, first day, last day and
   diagnosis (a missing value equals a missing value). Cases without a kind of
   care (those FSS file #1 brought) are never taken for a found record. Two
   treatment records alike in all of these are one case.

   A changed cost. When the record's cost differs from the case's, the case
   takes the new cost as long as it has not gone out to anyone (no date of an
   upload to FSS, to the insurer or back to the fund): what was sent stays as
   it was sent, and the cost the fund's answer intake sets afterwards is not
   overwritten. Nothing else of a recorded case changes.

   Provider and insurer. A hospital names its provider by the code of table
   lpu (lpu_id): the case keeps that provider's OGRN, or none when the code is
   not in lpu. A polyclinic names its provider by OGRN, kept as given. The
   insurer is named by its code (smo_id) or by its OGRN: the case keeps the
   OGRN of that insurer of table smo, or none when there is no such insurer.

   Texts are kept trimmed; the parameters are wide enough for the treatment
   databases' columns, and a text that does not fit its column of medp after
   trimming is refused by the database. Costs are rounded to kopecks once.
   Absent dates come as 30.12.1899 and are kept as they come.

   Outputs: APP = 1 when the record became a new case, 0 when it was recorded
   before; MEDP_ID = the case's id. */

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
   ORDER BY M.ID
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

/* A hospital stay: the provider by its code in lpu. */
CREATE OR ALTER PROCEDURE LOAD_MEDP_STAC (
  N_PP INTEGER, S_POL VARCHAR(40), N_POL VARCHAR(40), LPU INTEGER, TYPE_H VARCHAR(40),
  DATA_NL DATE, DATA_OL DATE, KOD_D VARCHAR(40), SUM_L NUMERIC(18, 4), POLIS VARCHAR(40),
  DATE_N DATE, MONTHS SMALLINT, YEARS SMALLINT)
RETURNS (APP SMALLINT, MEDP_ID INTEGER)
AS
DECLARE VARIABLE L_OGRN VARCHAR(15);
BEGIN
  SELECT L.OGRN FROM LPU L WHERE L.LPU_ID = :LPU INTO :L_OGRN;
  EXECUTE PROCEDURE RECORD_TREATMENT_CASE (:N_PP, :S_POL, :N_POL, :L_OGRN, :TYPE_H, :DATA_NL, :DATA_OL,
                                           :KOD_D, CAST(:SUM_L AS NUMERIC(15, 2)), :POLIS, :DATE_N,
                                           :MONTHS, :YEARS)
    RETURNING_VALUES :APP, :MEDP_ID;
END^

/* A polyclinic record: the provider by its OGRN, always outpatient care ("5"). */
CREATE OR ALTER PROCEDURE LOAD_MEDP_POL (
  N_PP INTEGER, S_POL VARCHAR(40), N_POL VARCHAR(40), LPU_OGRN VARCHAR(40),
  DATA_NL DATE, DATA_OL DATE, KOD_D VARCHAR(40), SUM_L DOUBLE PRECISION, POLIS VARCHAR(40),
  DATE_N DATE, MONTHS SMALLINT, YEARS SMALLINT)
RETURNS (APP SMALLINT, MEDP_ID INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE RECORD_TREATMENT_CASE (:N_PP, :S_POL, :N_POL, :LPU_OGRN, '5', :DATA_NL, :DATA_OL,
                                           :KOD_D, CAST(:SUM_L AS NUMERIC(15, 2)), :POLIS, :DATE_N,
                                           :MONTHS, :YEARS)
    RETURNING_VALUES :APP, :MEDP_ID;
END^

SET TERM @ ^

COMMIT@
