-- Hand-written test sample for the glyphmill scanner: T-SQL captured from a
-- web application firewall log, probes and a stored payload.
USE shop;
GO

SELECT TOP 10 id, name FROM dbo.products WHERE name LIKE '%' + @q + '%';

-- probe 1: marker strings around the version
SELECT CHAR(113)+CHAR(118)+CHAR(122)+CHAR(118)+CHAR(113)+ISNULL(CAST(@@version AS NVARCHAR(4000)),CHAR(32))+CHAR(113)+CHAR(106)+CHAR(107)+CHAR(112)+CHAR(113);

-- probe 2: stored cross-site scripting through a product review
UPDATE dbo.reviews SET body = CHAR(60)+'svg/onload=alert(1)'+CHAR(62) WHERE id = 17;

-- probe 3: time delay
WAITFOR DELAY CHAR(48)+':'+CHAR(48)+':'+CHAR(53);

DECLARE @cmd VARCHAR(200) = CHAR(0x78)+CHAR(0x70)+'_cmdshell';
EXEC('SEL'+CHAR(69)+'CT name FROM sys.databases');
DECLARE @n NVARCHAR(10) = NCHAR(1044)+NCHAR(1072);

-- not code: the comment mentions CHAR(65)+CHAR(66) and the string below does too
INSERT INTO dbo.audit (note) VALUES ('filtered CHAR(65)+CHAR(66) from input');
DECLARE @i INT = 1, @s VARCHAR(100) = '';
WHILE @i <= 5 BEGIN SET @s = @s + CHAR(64 + @i); SET @i = @i + 1; END;
SELECT CHAR(ASCII(SUBSTRING(SYSTEM_USER, 1, 1)));
