# Hand-written test sample for the glyphmill scanner: WMI event persistence
# whose class and key names are spelt with [char] codes.
$ns = 'root\subscription'
$filterName = "$([char]87)$([char]77)$([char]73)" + 'Filter'
$run = [string]::Join('', [char[]](82, 117, 110))
$drive = [System.Text.Encoding]::UTF8.GetString([byte[]](0x43, 0x3a, 0x5c))
$query = "SELECT * FROM __InstanceModificationEvent WITHIN 60 WHERE TargetInstance ISA 'Win32_PerfFormattedData_PerfOS_System'"

$filter = Set-WmiInstance -Namespace $ns -Class __EventFilter -Arguments @{
    Name = $filterName; EventNamespace = 'root\cimv2'; QueryLanguage = 'WQL'; Query = $query
}
$consumerClass = [char[]](0x43, 0x6f, 0x6d, 0x6d, 0x61, 0x6e, 0x64) -join ''
$exe = [char[]](0x63, 0x6d, 0x64) -join ''
$cmdLine = $drive + 'Windows\System32\' + $exe + '.exe /c calc'
# for reference only: [char[]](1, 2) is not used
$help = @"
Call with [char]34 around the path, or use -join [char[]](34).
"@
foreach ($code in 48..50) { $digit = [char]$code; Write-Host $digit }
Write-Host ("Installed " + $filterName + [char]0x21)
