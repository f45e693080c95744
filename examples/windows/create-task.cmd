@echo off
rem Run once, as an administrator: a task that starts at every boot, as SYSTEM.
rem C:\UTIL must then be writable by SYSTEM, which keeps WEEKRUN.DAT there.
rem Not tried under Wine, which has no Task Scheduler.
schtasks /Create /SC ONSTART /RU SYSTEM /TN WeeklyScan /TR "C:\UTIL\WEEKRUN.EXE MON 1 /n0900-1400 C:\UTIL\SCAN.EXE C:"
