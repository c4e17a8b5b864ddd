Attribute VB_Name = "Module1"
Option Explicit

Sub AutoOpen()
    Dim url As String, shell As String
    url = Chr(104) & Chr(116) & Chr(116) & Chr(112) & "://" & _
          Chr(101) & "x.com"
    shell = "cmd " & Chr(&H2F) & Chr(99)
    Dim key As Integer: key = 12
    Call MyChr(65)
    s = Chr(key + 1)
    t = Chr(100 + 4) & Chr(208 \ 2 + 1) & ChrW(&H20AC)
    MsgBox "ok" & vbCrLf
End Sub
