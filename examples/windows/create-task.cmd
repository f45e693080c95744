@echo off
rem Run once, as an administrator, after install.cmd: a task that starts at
rem every boot, as SYSTEM. WEEKRUN keeps WEEKRUN.DAT beside itself in
rem "%ProgramFiles%\WEEKRUN", which only Administrators and SYSTEM may change;
rem put SCAN.EXE there too. Not tried under Wine, which has no Task Scheduler.
schtasks /Create /SC ONSTART /RU SYSTEM /TN WeeklyScan /TR "\"%ProgramFiles%\WEEKRUN\WEEKRUN.EXE\" MON 1 /n0900-1400 \"%ProgramFiles%\WEEKRUN\SCAN.EXE\" C:"
