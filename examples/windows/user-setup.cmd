@echo off
rem Run once as each user who signs in (not as an administrator), after
rem install.cmd, and again after each upgrade: it gives this user a copy of
rem WEEKRUN of their own, named for the job, in a folder that only they may
rem change (%LOCALAPPDATA%\WEEKRUN). SCAN.EXE keeps SCAN.DAT beside it there;
rem the copy in "%ProgramFiles%\WEEKRUN" cannot keep a data file for a user,
rem since only administrators may write in that folder.
setlocal
set "FOLDER=%LOCALAPPDATA%\WEEKRUN"
if not exist "%FOLDER%\" mkdir "%FOLDER%"
if not exist "%FOLDER%\" exit /b 1
copy /Y "%ProgramFiles%\WEEKRUN\WEEKRUN.EXE" "%FOLDER%\SCAN.EXE" >nul
if errorlevel 1 exit /b 1
"%FOLDER%\SCAN.EXE" --check MON 1 /n0900-1400 "C:\Program Files\Scanner\scan.bat" "C:\Users"
