@echo off
rem Put this file in the Startup folder (Win+R, shell:startup). The line after
rem the third parameter reaches cmd.exe exactly as typed, quotes included.
C:\UTIL\WEEKRUN.EXE MON 1 /n0900-1400 "C:\Program Files\Scanner\scan.bat" "C:\Users" >>"%TEMP%\weekrun.log" 2>&1
