/* Register database: the procedures that store the fund's files at an insurer.
   The file is in the Windows code page (cp1251); statements end with "@". */

SET TERM ^ @

/* Stores a person of SMO file #1 in the insurer's register. A person is known
   by the fund's register number N_PP: a number already in enter_smo is not
   stored again and err1 reports it. Names and dates are kept as the fund sent
   them; the period is that of the file. */
CREATE OR ALTER PROCEDURE LOAD_SMO_1 (
  N_PP INTEGER, FAM VARCHAR(40), IM VARCHAR(40), OT VARCHAR(40), DR DATE, D_INS DATE,
  MONTHS SMALLINT, YEARS SMALLINT, DATA_NS DATE)
RETURNS (ERR1 CHAR(1))
AS
BEGIN
  ERR1 = IIF(EXISTS(SELECT 1 FROM ENTER_SMO E WHERE E.N_PP = :N_PP), '1', '0');
  IF (ERR1 = '0') THEN
    INSERT INTO ENTER_SMO (N_PP, FAM, IM, OT, DR, D_INS, DATA_NS, MONTHS, YEARS)
    VALUES (:N_PP, :FAM, :IM, :OT, :DR, :D_INS, :DATA_NS, :MONTHS, :YEARS);
END^

/* Stores a case of SMO file #2 in the insurer's register. err1: no person with
   this N_PP in enter_smo; err2: a case with this TFOMS case number N_ID is
   already stored (whichever person it names: the answer to the fund is matched
   by N_ID alone, so it must stay unique). err is set when either is.
   The case keeps the person, the case number, the policy, the provider, the
   diagnosis, the treatment dates, the fund's cost, the identity document and
   the file's period, as sent (a date the fund left empty arrives as 30.12.1899
   and is kept so); it is marked confirmed by FSS, as every case the fund sends
   is. The kind of care, the insurer's cost and the invoice stay for the insurer
   to fill. PHONE, the provider's telephone, replaces the one kept in lpu for
   the provider of that OGRN; an empty PHONE changes nothing. The period tree
   gets the case's year when it lacks its month, so that the insurer's lists
   reach the case (the fund writes the file in a later month than the persons',
   possibly in a year no file of persons has brought yet). */
CREATE OR ALTER PROCEDURE LOAD_SMO2 (
  N_PP INTEGER, N_ID INTEGER, S_POL VARCHAR(16), N_POL VARCHAR(16), L_OGRN VARCHAR(15),
  KOD_D VARCHAR(7), DATA_NL DATE, DATA_OL DATE, SUM_L NUMERIC(15, 2), MONTHS SMALLINT, YEARS SMALLINT,
  SUDL VARCHAR(10), NUDL VARCHAR(10), DUDL DATE, VUDL VARCHAR(150), PHONE VARCHAR(40))
RETURNS (ERR CHAR(1), ERR1 CHAR(1), ERR2 CHAR(1))
AS
BEGIN
  ERR1 = IIF(EXISTS(SELECT 1 FROM ENTER_SMO E WHERE E.N_PP = :N_PP), '0', '1');
  ERR2 = IIF(EXISTS(SELECT 1 FROM MEDP M WHERE M.N_ID = :N_ID), '1', '0');
  ERR = IIF(ERR1 = '1' OR ERR2 = '1', '1', '0');
  IF (ERR = '1') THEN EXIT;
  INSERT INTO MEDP (N_PP, N_ID, S_POL, N_POL, L_OGRN, KOD_D, DATA_NL, DATA_OL, SUM_L,
                    FSS_CHECK, MONTHS, YEARS, SUDL, NUDL, DUDL, VUDL)
  VALUES (:N_PP, :N_ID, :S_POL, :N_POL, :L_OGRN, :KOD_D, :DATA_NL, :DATA_OL, :SUM_L,
          1, :MONTHS, :YEARS, :SUDL, :NUDL, :DUDL, :VUDL);
  IF (NOT EXISTS(SELECT 1 FROM TREE T WHERE T.YEARS = :YEARS AND T.MONTHS = :MONTHS)) THEN
    EXECUTE PROCEDURE BUILD_TREE(:YEARS);
  IF (TRIM(COALESCE(PHONE, '')) <> '') THEN
    UPDATE LPU L SET L.PHONE_N = :PHONE
     WHERE L.OGRN = :L_OGRN AND L.PHONE_N IS DISTINCT FROM :PHONE;
END^

SET TERM @ ^

COMMIT@
