@echo off
rem Put this file in the Startup folder (Win+R, shell:startup), after
rem user-setup.cmd made this user's own copy, SCAN.EXE. The line after the
rem third parameter reaches cmd.exe exactly as typed, quotes included.
"%LOCALAPPDATA%\WEEKRUN\SCAN.EXE" MON 1 /n0900-1400 "C:\Program Files\Scanner\scan.bat" "C:\Users" >>"%TEMP%\weekrun.log" 2>&1
