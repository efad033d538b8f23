// errorlogpruning.h — drops entries older than the retention time from the error log.
#pragma once

#include <string>

#include "platform/localtime.h"

// Keeps the lines whose "dd.mm.yyyy hh:mm:ss" stamp is at most retentionDays old (a month
// counted as 30 days, a year as 365) and every line whose stamp does not read; a leading
// byte-order mark stays. The file is replaced only once the new text is complete. A retention
// of 0 or below (a setting out of range never means "delete everything"), or a file that is
// missing or cannot be read, leaves the file untouched. False when it
// could not be rewritten.
bool PruneErrorLog(const std::string& path, int retentionDays, const LocalTime& today);
