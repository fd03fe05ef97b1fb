/* Register database: the procedure that records an insurer's own service found
   for a case (the service matching of an insurer's copy).
   The file is in the Windows code page (cp1251); statements end with "@". */

SET TERM ^ @

/* Records one polyclinic record or hospital stay found in the insurer's
   treatment databases as a service of case MEDP_ID.
   - VIDPOM is the kind of care: 5 for a polyclinic record, the stay's kind of
     hospital care otherwise; it is kept as the code of medp_t.
   - LPU_ID is the provider's number in lpu (a hospital stay); when it is null
     the provider is the one of lpu whose OGRN is OGRN (a polyclinic record).
   - A service the list under the case could not show (a kind of care medp_t
     does not have, a provider lpu does not know) is not recorded.
   - A service already recorded for the case (the same kind of care, provider,
     dates, diagnosis and cost) is not recorded again: matching a case anew
     after its period changed adds only what the new period brings, and the
     user's ticks on the services found before stay as they are. Services the
     new period no longer covers stay too, with their ticks.
   - A new service starts unticked (selected = 0): the user ticks the services
     that make up the case. */
CREATE OR ALTER PROCEDURE FIND_SMOUSL (
  VIDPOM INTEGER, STARTD DATE, FINISH DATE, DIAG VARCHAR(7), COST NUMERIC(18, 4),
  MEDP_ID INTEGER, LPU_ID INTEGER, OGRN VARCHAR(15))
AS
DECLARE VARIABLE KIND VARCHAR(1);
DECLARE VARIABLE PROVIDER INTEGER;
DECLARE VARIABLE PRICE NUMERIC(15, 2);
BEGIN
  IF (VIDPOM IS NULL OR VIDPOM < 0 OR VIDPOM > 9) THEN EXIT;
  KIND = CAST(VIDPOM AS VARCHAR(1));
  IF (NOT EXISTS(SELECT 1 FROM MEDP_T T WHERE T.ID = :KIND)) THEN EXIT;
  IF (LPU_ID IS NULL) THEN
    SELECT FIRST 1 L.LPU_ID FROM LPU L WHERE L.OGRN = :OGRN ORDER BY L.LPU_ID INTO :PROVIDER;
  ELSE IF (EXISTS(SELECT 1 FROM LPU L WHERE L.LPU_ID = :LPU_ID)) THEN
    PROVIDER = LPU_ID;
  IF (PROVIDER IS NULL) THEN EXIT;
  PRICE = COST;
  IF (EXISTS(SELECT 1 FROM FINDEDUSLUG F
             WHERE F.MEDP_ID = :MEDP_ID AND F.VIDPOM = :KIND AND F.LPU_ID = :PROVIDER
               AND F.STARTD IS NOT DISTINCT FROM :STARTD AND F.FINISH IS NOT DISTINCT FROM :FINISH
               AND F.DIAG IS NOT DISTINCT FROM :DIAG AND F.COST IS NOT DISTINCT FROM :PRICE)) THEN EXIT;
  INSERT INTO FINDEDUSLUG (MEDP_ID, VIDPOM, STARTD, FINISH, DIAG, COST, LPU_ID, SELECTED)
  VALUES (:MEDP_ID, :KIND, :STARTD, :FINISH, :DIAG, :PRICE, :PROVIDER, 0);
END^

SET TERM @ ^

COMMIT@
