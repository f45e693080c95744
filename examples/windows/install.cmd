@echo off
rem Run once, as an administrator, from the unzipped folder:
rem     examples\install.cmd                 (or: install.cmd PATH\TO\weekrun.exe)
rem It puts WEEKRUN.EXE in "%ProgramFiles%\WEEKRUN", a folder that only
rem Administrators and SYSTEM may change: a boot task runs WEEKRUN and its
rem command as SYSTEM, and a folder made under C:\ gives every signed-in user
rem Modify by inheritance, so any of them could replace either program (or
rem plant a junction for the data file) and be SYSTEM at the next boot. Put the
rem program the task runs (SCAN.EXE in create-task.cmd) in that folder too.
setlocal
set "SOURCE=%~1"
if "%SOURCE%"=="" set "SOURCE=%~dp0..\weekrun.exe"
set "FOLDER=%ProgramFiles%\WEEKRUN"
if not exist "%FOLDER%\" mkdir "%FOLDER%"
if not exist "%FOLDER%\" exit /b 1
rem No inherited rights; full control for Administrators (S-1-5-32-544) and
rem SYSTEM (S-1-5-18), read and run for Users (S-1-5-32-545).
icacls "%FOLDER%" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX >nul
if errorlevel 1 exit /b 1
copy /Y "%SOURCE%" "%FOLDER%\WEEKRUN.EXE" >nul
if errorlevel 1 exit /b 1
echo WEEKRUN is in %FOLDER%\WEEKRUN.EXE
