@echo off
rem Put this file in the Startup folder (Win+R, shell:startup), after
rem install.cmd. The line after the third parameter reaches cmd.exe exactly as
rem typed, quotes included.
"%ProgramFiles%\WEEKRUN\WEEKRUN.EXE" MON 1 /n0900-1400 "C:\Program Files\Scanner\scan.bat" "C:\Users" >>"%TEMP%\weekrun.log" 2>&1
