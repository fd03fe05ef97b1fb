/* Register database: the procedure that takes in an insurer's answer on a case.
   The file is in the Windows code page (cp1251); statements end with "@". */

SET TERM ^ @

/* An insurer's answer on one case the fund sent it (a record of the answer
   case file). N_ID is the fund's case number (medp.id). The flags report why
   an answer is refused: err1 no case with this number; err3 the invoice date
   is missing (empty, or 30.12.1899, which the insurer's file holds for none);
   err is set when either is, and then nothing changes.
   An accepted answer sets the case's invoice number and date, the insurer's
   cost (rounded to kopecks) and the provider's refusal mark as given, and
   stamps the day the answer came back (oms_upload). The policy, the kind of
   care, the treatment dates and the diagnosis are the insurer's view of the
   case: each replaces the case's own when the answer gives it; a blank text or
   a date of 30.12.1899 leaves the case's value as it was (a case the provider
   refused comes without them). SUM_L is accepted and not used: the fund's
   cost of the case is recomputed from its services after the answer. */
CREATE OR ALTER PROCEDURE LOAD_SMOANSW (
  N_ID BIGINT, N_ST VARCHAR(10), D_ST DATE, SUM_S DOUBLE PRECISION, LPU_REMOVE SMALLINT,
  S_POL VARCHAR(16), N_POL VARCHAR(16), TYPE_H VARCHAR(1), DATA_NL DATE, DATA_OL DATE,
  KOD_D VARCHAR(7), SUM_L NUMERIC(15, 2))
RETURNS (ERR CHAR(1), ERR1 CHAR(1), ERR3 CHAR(1))
AS
BEGIN
  ERR1 = IIF(EXISTS(SELECT 1 FROM MEDP M WHERE M.ID = :N_ID), '0', '1');
  ERR3 = IIF(D_ST IS NULL OR D_ST = DATE '1899-12-30', '1', '0');
  ERR = IIF(ERR1 = '1' OR ERR3 = '1', '1', '0');
  IF (ERR = '1') THEN EXIT;
  IF (DATA_NL = DATE '1899-12-30') THEN DATA_NL = NULL;
  IF (DATA_OL = DATE '1899-12-30') THEN DATA_OL = NULL;
  UPDATE MEDP M
     SET M.N_ST = NULLIF(TRIM(:N_ST), ''),
         M.D_ST = :D_ST,
         M.SUM_S = CAST(:SUM_S AS NUMERIC(15, 2)),
         M.LPU_REMOVE = COALESCE(:LPU_REMOVE, 0),
         M.S_POL = COALESCE(NULLIF(TRIM(:S_POL), ''), M.S_POL),
         M.N_POL = COALESCE(NULLIF(TRIM(:N_POL), ''), M.N_POL),
         M.TYPE_H = COALESCE(NULLIF(TRIM(:TYPE_H), ''), M.TYPE_H),
         M.DATA_NL = COALESCE(:DATA_NL, M.DATA_NL),
         M.DATA_OL = COALESCE(:DATA_OL, M.DATA_OL),
         M.KOD_D = COALESCE(NULLIF(TRIM(:KOD_D), ''), M.KOD_D),
         M.OMS_UPLOAD = CURRENT_DATE
   WHERE M.ID = :N_ID;
END^

SET TERM @ ^

COMMIT@
