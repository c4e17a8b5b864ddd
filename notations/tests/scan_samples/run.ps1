$p = [char]105 + [char]0x65 + [CHAR]120
$q = "I" + [char](0x44 -bxor 1) + 'X'
$r = [char]$n
Write-Host ([char]72 + [char]105)
