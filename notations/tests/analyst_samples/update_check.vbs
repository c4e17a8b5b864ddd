' Hand-written test sample for the glyphmill scanner: a logon script that
' mixes ordinary administration with a few hidden strings.
Option Explicit

Const HKCU = &H80000001
Dim objReg, objNet, strUser, strVal, arrParts

Set objNet = CreateObject("WScript.Network")
strUser = objNet.UserName
Set objReg = GetObject("winmgmts:{impersonationLevel=impersonate}!\\.\root\default:StdRegProv")

' Run key, written as Software\Microsoft\Windows\CurrentVersion\Run
strVal = "Software\Microsoft\Windows\CurrentVersion\" & Chr(82) & Chr(117) & Chr(110)
objReg.SetStringValue HKCU, strVal, "Updater", "wscript.exe //B //E:vbscript " & _
    Chr(&H43) & Chr(&H3A) & Chr(&H5C) & "Users\Public\u.vbs"

arrParts = Split("a,b,c", ",")
If UBound(arrParts) > 1 Then
    WScript.Echo "User " & strUser & " has " & (UBound(arrParts) + 1) & " parts"
End If

Dim n: n = 65
WScript.Echo Chr(n) & Chr(n + 1)
WScript.Echo ChrW(8364) & " " & FormatNumber(12.5, 2)
WScript.Echo "tab" & Chr(9) & "separated"
