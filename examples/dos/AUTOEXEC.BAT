@ECHO OFF
REM WEEKRUN at start-up: one copy per job, each with its own data file.
REM Scan on the first boot of each Monday, not between 09:00 and 14:00:
C:\UTIL\WEEKRUN.COM MON 1 /n0900-1400 C:\UTIL\VIRSCAN.BAT C:
REM Clean up on the first boot of every day (WEEKR#2.COM is a copy):
C:\UTIL\WEEKR#2.COM ALL 1 /none C:\UTIL\CLEAN.BAT
