// Helpers for the storage tests: an instance that is always stopped, the local day in a time
// zone, and a look at folders.
import fs from 'node:fs';
import path from 'node:path';
import { canConnect, startPlim, waitFor } from './harness.mjs';

export const BAD_BODY = 'המידע שנשלח לא תקין';
export const SAVE_FAILED = 'השמירה לא הצליחה';
export const NOT_FOUND = 'לא נמצא';

// Runs fn with a started instance and stops it afterwards, also when fn throws. A program that the
// instance started (a stub opener) may still hold its listening socket for a moment; the next
// instance waits until the port is free.
export async function withPlim(options, fn) {
  const plim = await startPlim(options);
  try {
    return await fn(plim);
  } finally {
    await plim.stop();
    await waitFor(async () => !(await canConnect()), { timeout: 10000 });
  }
}

// Today as YYYY-MM-DD on the calendar of the time zone (the process's own when none is given).
export function localDay(timeZone = process.env.TZ) {
  return new Intl.DateTimeFormat('en-CA', { timeZone, year: 'numeric', month: '2-digit', day: '2-digit' }).format(new Date());
}

// The entry names of a folder, sorted; [] when it does not exist.
export function entries(dir) {
  return fs.existsSync(dir) ? fs.readdirSync(dir).sort() : [];
}

export function read(file) {
  return fs.readFileSync(file);
}

export function backupsOf(plim) {
  return path.join(plim.configDir, 'backups');
}
