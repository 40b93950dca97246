#pragma once
// Files saved for the user: backup files and spreadsheets.
#include <string>

#include "server/api.h"

// "/api/backupfile": the backup saved in the output folder and shown there with `selectInFolder`.
ApiHandler apiBackupFile(OpenPath selectInFolder);
// "/api/csv": the spreadsheet saved in the output folder and opened with `openFile`.
ApiHandler apiCsv(OpenPath openFile);
