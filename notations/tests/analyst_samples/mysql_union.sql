-- Hand-written test sample for the glyphmill scanner: MySQL injection strings
-- from an access log, one statement per request.
SELECT id, title FROM posts WHERE id = 1 AND 1=1;

SELECT id, title FROM posts WHERE id = -1 UNION ALL SELECT NULL,CONCAT(CHAR(113,118,122,118,113),IFNULL(CAST(user() AS CHAR),CHAR(32)),CHAR(113,106,107,112,113))-- -;

SELECT CHAR(104, 105);
SELECT CONCAT(CHAR(60), 'svg', CHAR(62));
SELECT CONCAT(CHAR(60),'script',CHAR(62),'alert(1)',CHAR(60),'/script',CHAR(62));
SELECT CHAR(0x3c,0x3f,0x70,0x68,0x70) INTO OUTFILE '/var/www/html/x.php';
SELECT id FROM users WHERE name = CHAR(97,100,109,105,110) AND SLEEP(5);
SELECT IF(ORD(MID(database(),1,1))>100,SLEEP(3),0);
SELECT CHAR(ORD(MID(user(),1,1)));

-- this comment quotes CHAR(65,66) and must stay quiet
SELECT 'CHAR(72,73)' AS example, LENGTH('abc') AS n;
SELECT CONCAT('a', CHAR(10), 'b');
