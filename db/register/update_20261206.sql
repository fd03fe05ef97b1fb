/* Register database: the withholdings by provider and the record control.
   The file is in the Windows code page (cp1251); statements end with "@". */

SET TERM ^ @

/* What the insurer SMO (by its OGRN) withheld from each provider in the
   months M1 to M2 of the year Y, one row per provider in the order of the
   provider numbers.
   - A withholding is a case confirmed by FSS (fss_check = 1) for which the
     insurer gave its cost (sum_s) and the provider did not refuse
     (lpu_remove = 0); it belongs to the month and year of the insurer's
     invoice (d_st). Its amount is the insurer's cost.
   - The amounts are split by the kind of care: APP outpatient care (kind 5,
     "ÀÏÏ"), ST round-the-clock hospital (kind 1, "ÊÑ"), DST day hospitals and
     hospital at home (kinds 2, 3 and 4). A case of another or of no kind of
     care is not a withholding of any of these and is left out, as it is from
     the list of withholdings by person.
   - The provider is the one of lpu with the case's OGRN; an OGRN that several
     providers share takes the one of the lowest number, so that no amount is
     counted twice. A case whose OGRN is not in lpu is left out.
   LPU is the provider's number and LPU_NAME its name; an amount without any
   case is 0. */
CREATE OR ALTER PROCEDURE GET_DETER (M1 SMALLINT, M2 SMALLINT, Y SMALLINT, SMO VARCHAR(15))
RETURNS (LPU SMALLINT, LPU_NAME VARCHAR(50), APP NUMERIC(15, 2), ST NUMERIC(15, 2), DST NUMERIC(15, 2))
AS
BEGIN
  FOR SELECT L.LPU_ID, L.NAME,
             SUM(IIF(M.TYPE_H = '5', M.SUM_S, 0)),
             SUM(IIF(M.TYPE_H = '1', M.SUM_S, 0)),
             SUM(IIF(M.TYPE_H IN ('2', '3', '4'), M.SUM_S, 0))
        FROM MEDP M
        JOIN LPU L ON L.LPU_ID = (SELECT MIN(L1.LPU_ID) FROM LPU L1 WHERE L1.OGRN = M.L_OGRN)
       WHERE M.FSS_CHECK = 1 AND M.SUM_S IS NOT NULL AND M.LPU_REMOVE = 0
         AND M.TYPE_H IN ('1', '2', '3', '4', '5')
         AND M.S_OGRN = :SMO
         AND EXTRACT(YEAR FROM M.D_ST) = :Y
         AND EXTRACT(MONTH FROM M.D_ST) BETWEEN :M1 AND :M2
       GROUP BY L.LPU_ID, L.NAME
       ORDER BY L.LPU_ID
        INTO :LPU, :LPU_NAME, :APP, :ST, :DST
  DO
    SUSPEND;
END^

/* The record control: the cases sent to an insurer whose processing is not in
   order, for the range DBEG to DEND.
   - A case is in the range when its last day of treatment (data_ol; the
     first day, data_nl, when it has no last day) lies between DBEG and DEND,
     both included. A range whose start is after its end holds no case.
   - Only cases sent to their insurer in SMO file #2 (smo_upload set) are
     looked at: the others cannot have an answer yet.
   - The insurer has answered a case when the case has the date of the
     insurer's invoice (d_st), which every answer the fund takes in carries;
     30.12.1899, the date an absent date arrives as, is no date.
   - ERR_TYPE "1": answered, and the insurer's cost (sum_s) differs from the
     fund's (sum_l), an absent cost counting as 0; SUMM is the difference, the
     fund's cost less the insurer's.
     ERR_TYPE "2": not answered; SUMM is the fund's cost (0 when it has none).
   FIO is the person's surname, name and patronymic; MONTHS the name and
   MON_NUM the number of the case's month, YEARS its year; LPU_NAME and
   SMO_NAME the names of the provider and the insurer of the case's OGRNs (the
   lowest number where several share one; empty when none has it); TYPE_H the
   short name of the kind of care. */
CREATE OR ALTER PROCEDURE CHECK_OMS (DBEG DATE, DEND DATE)
RETURNS (FIO VARCHAR(122), MONTHS VARCHAR(15), YEARS SMALLINT, ERR_TYPE CHAR(1), LPU_NAME VARCHAR(50),
         DATA_NL DATE, DATA_OL DATE, KOD_D VARCHAR(7), SMO_NAME VARCHAR(50), MON_NUM INTEGER,
         TYPE_H VARCHAR(45), SUMM NUMERIC(15, 2))
AS
DECLARE VARIABLE SUM_L NUMERIC(15, 2);
DECLARE VARIABLE SUM_S NUMERIC(15, 2);
DECLARE VARIABLE ANSWERED SMALLINT;
BEGIN
  FOR SELECT TRIM(TRIM(COALESCE(E.FAM, '')) || ' ' || TRIM(COALESCE(E.IM, '')) || ' ' ||
                  TRIM(COALESCE(E.OT, ''))),
             MS.NAME, M.YEARS, M.MONTHS, L.NAME, S.NAME, MT.NAIM,
             M.DATA_NL, M.DATA_OL, M.KOD_D, COALESCE(M.SUM_L, 0), COALESCE(M.SUM_S, 0),
             IIF(M.D_ST IS NOT NULL AND M.D_ST > DATE '1899-12-30', 1, 0)
        FROM MEDP M
        JOIN ENTER_FSS E ON E.ID = M.N_PP
        LEFT JOIN MONTHS MS ON MS.ID = M.MONTHS
        LEFT JOIN LPU L ON L.LPU_ID = (SELECT MIN(L1.LPU_ID) FROM LPU L1 WHERE L1.OGRN = M.L_OGRN)
        LEFT JOIN SMO S ON S.SMO_ID = (SELECT MIN(S1.SMO_ID) FROM SMO S1 WHERE S1.OGRN = M.S_OGRN)
        LEFT JOIN MEDP_T MT ON MT.ID = M.TYPE_H
       WHERE M.SMO_UPLOAD IS NOT NULL
         AND COALESCE(M.DATA_OL, M.DATA_NL) BETWEEN :DBEG AND :DEND
        INTO :FIO, :MONTHS, :YEARS, :MON_NUM, :LPU_NAME, :SMO_NAME, :TYPE_H,
             :DATA_NL, :DATA_OL, :KOD_D, :SUM_L, :SUM_S, :ANSWERED
  DO
  BEGIN
    IF (ANSWERED = 0) THEN
    BEGIN
      ERR_TYPE = '2';
      SUMM = SUM_L;
      SUSPEND;
    END
    ELSE IF (SUM_S <> SUM_L) THEN
    BEGIN
      ERR_TYPE = '1';
      SUMM = SUM_L - SUM_S;
      SUSPEND;
    END
  END
END^

SET TERM @ ^

COMMIT@
